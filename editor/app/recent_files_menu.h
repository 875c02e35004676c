#pragma once

// File > Recent Files as a menu: filled from the list each time it opens, an entry opening its
// file; a file that has gone is said so and leaves the list.

#include <QObject>
#include <QString>
#include <functional>

#include "editor/app/recent_files.h"

class QMenu;
class QWidget;

namespace orvi {

class Prompter;

class RecentFilesMenu : public QObject {
 public:
  // `open` opens a path as File > Open... does and answers whether it did.
  RecentFilesMenu(QMenu* menu, Prompter* prompter, QWidget* owner,
                  std::function<bool(const QString&)> open);

  RecentFiles& files() { return files_; }
  const RecentFiles& files() const { return files_; }
  QMenu* menu() const { return menu_; }
  // Opens one entry; an opened file goes first in the list.
  void Open(const QString& path);

 private:
  void Fill();

  QMenu* menu_;
  Prompter* prompter_;
  QWidget* owner_;
  std::function<bool(const QString&)> open_;
  RecentFiles files_;
};

}  // namespace orvi
