/*
 * Gives the home page address and finds the manual through FindManual, with the home page as the
 * fallback.
 */
#include "converter/app/quenlite_links.h"

#include "common/qt/manual_url.h"

namespace quenlite::app {

QUrl HomePageUrl() { return QUrl(QStringLiteral("https://quenlite.example.org/")); }

QUrl ManualUrl() {
#ifdef QUENLITE_SOURCE_MANUAL
  // When the build defines QUENLITE_SOURCE_MANUAL, its value is passed on as the source-tree copy.
  const QString source_copy = QStringLiteral(QUENLITE_SOURCE_MANUAL);
#else
  const QString source_copy;
#endif
  return common::qt::FindManual(QStringLiteral("quenlite"), source_copy, HomePageUrl().toString());
}

}  // namespace quenlite::app
