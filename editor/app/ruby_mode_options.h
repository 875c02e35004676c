#pragma once

// The user's switches that steer Ruby Mode and Phonic > Notate.

#include "editor/core/notation.h"

namespace orvi {

// The user's choices that steer Ruby Mode.
struct RubyModeOptions {
  NotationScope notation_scope = NotationScope::FullText;
  NotationMode notation_mode = NotationMode::Auto;
  bool multiple_select = false;
  bool ctrl_lock = false;
  bool auto_hint = true;
};

}  // namespace orvi
