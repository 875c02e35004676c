/*
 * Builds the version text at compile time from a fixed name followed by the OQ_VERSION macro.
 */
#include "converter/core/version.h"

namespace quenlite {

const char* VersionText() { return "Quenlite " OQ_VERSION; }

}  // namespace quenlite
