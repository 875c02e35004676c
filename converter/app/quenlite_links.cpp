#include "converter/app/quenlite_links.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

namespace quenlite::app {

QUrl HomePageUrl() { return QUrl(QStringLiteral("https://quenlite.example.org/")); }

QUrl ManualUrl() {
  const QString app_dir = QCoreApplication::applicationDirPath();
  const QStringList candidates = {
      app_dir + QStringLiteral("/../share/quenlite/manual/quenlite.html"),
      app_dir + QStringLiteral("/manual/quenlite.html"),
#ifdef QUENLITE_SOURCE_MANUAL
      QStringLiteral(QUENLITE_SOURCE_MANUAL),
#endif
  };
  for (const QString& path : candidates)
    if (QFileInfo(path).isFile()) return QUrl::fromLocalFile(QFileInfo(path).canonicalFilePath());
  return QUrl(QStringLiteral("https://quenlite.example.org/manual/quenlite.html"));
}

}  // namespace quenlite::app
