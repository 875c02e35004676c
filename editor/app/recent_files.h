#pragma once

// File > Recent Files: the documents opened or saved last, newest first, kept between runs.

#include <QStringList>

class QSettings;

namespace orvi {

class RecentFiles {
 public:
  static constexpr int kMaxFiles = 8;

  const QStringList& paths() const { return paths_; }
  // Puts `path` first; an older place of the same file goes, and the oldest beyond kMaxFiles.
  void Add(const QString& path);
  void Remove(const QString& path);

  void Load(const QSettings& settings);
  void Save(QSettings& settings) const;

 private:
  QStringList paths_;
};

}  // namespace orvi
