/*
 * Looks for the manual file in fixed places relative to the running program, then falls back to a
 * web address.
 */
#include "common/qt/manual_url.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

namespace common::qt {

QUrl FindManual(const QString& program, const QString& source_copy, const QString& home_page) {
  const QString app_dir = QCoreApplication::applicationDirPath();
  const QString file = QStringLiteral("/manual/%1.html").arg(program);
  QStringList candidates = {app_dir + QStringLiteral("/../share/") + program + file,
                            app_dir + file};
  if (!source_copy.isEmpty()) candidates << source_copy;
  for (const QString& path : candidates) {
    // The first existing regular file wins, returned by its canonical path, so symbolic links and
    // ".." parts are resolved.
    if (QFileInfo(path).isFile()) return QUrl::fromLocalFile(QFileInfo(path).canonicalFilePath());
  }
  return QUrl(home_page + QStringLiteral("manual/") + program + QStringLiteral(".html"));
}

}  // namespace common::qt
