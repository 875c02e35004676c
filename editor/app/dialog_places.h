#pragma once

// Where each of the editor's dialogs was last closed in this run.

#include "common/placement.h"

namespace orvi {

struct DialogPlaces {
  common::RememberedPlace adv_find, go_to, select_encoding, pronunce, tag_type, export_dialog,
      select_font, about, version_history;
};

}  // namespace orvi
