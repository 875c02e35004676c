#include "editor/app/recent_files.h"

#include <QFileInfo>
#include <QSettings>

namespace orvi {

namespace {
const char kKey[] = "recentFiles";

// One spelling per file, so that the same file opened by two routes is listed once.
QString Canonical(const QString& path) { return QFileInfo(path).absoluteFilePath(); }
}  // namespace

void RecentFiles::Add(const QString& path) {
  if (path.isEmpty()) return;
  const QString canonical = Canonical(path);
  paths_.removeAll(canonical);
  paths_.prepend(canonical);
  while (paths_.size() > kMaxFiles) paths_.removeLast();
}

void RecentFiles::Remove(const QString& path) { paths_.removeAll(Canonical(path)); }

void RecentFiles::Load(const QSettings& settings) {
  paths_.clear();
  for (const QString& path : settings.value(QString::fromLatin1(kKey)).toStringList()) {
    if (!path.isEmpty() && !paths_.contains(path) && paths_.size() < kMaxFiles) {
      paths_.append(path);
    }
  }
}

void RecentFiles::Save(QSettings& settings) const {
  settings.setValue(QString::fromLatin1(kKey), paths_);
}

}  // namespace orvi
