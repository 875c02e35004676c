#pragma once

// The editor's version history as Help > Version History shows it: newest first, CR LF line
// ends.

#include <QString>

namespace orvi {

QString VersionHistory();

}  // namespace orvi
