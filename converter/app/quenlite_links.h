#pragma once

// The web pages Quenlite's links open: the home page (the banner) and the manual.

#include <QUrl>

namespace quenlite::app {

QUrl HomePageUrl();
// The manual installed beside the program, or the copy in the source tree when run from a
// build directory; the home page's copy when neither is there.
QUrl ManualUrl();

}  // namespace quenlite::app
