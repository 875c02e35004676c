#pragma once

// Quenlite's release notes, the text of its Version History dialog.

#include <QString>

namespace quenlite::app {

// The release notes shown by the Version History dialog, newest release first, lines ending
// with CR LF.
QString QuenliteHistory();

}  // namespace quenlite::app
