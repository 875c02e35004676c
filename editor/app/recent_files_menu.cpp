/*
 * Keeps the Recent Files menu in step with files_: the menu is rebuilt on every aboutToShow, and
 * each entry's action calls Open with its stored path. Open checks the file is still there; if
 * not, it drops the path and warns, and otherwise it hands the path to open_, moving it first only
 * when that succeeds.
 */
#include "editor/app/recent_files_menu.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include "editor/app/prompter.h"

namespace orvi {

RecentFilesMenu::RecentFilesMenu(QMenu* menu, Prompter* prompter, QWidget* owner,
                                 std::function<bool(const QString&)> open)
    : QObject(owner), menu_(menu), prompter_(prompter), owner_(owner), open_(std::move(open)) {
  connect(menu_, &QMenu::aboutToShow, this, &RecentFilesMenu::Fill);
}

void RecentFilesMenu::Fill() {
  menu_->clear();
  if (files_.paths().isEmpty()) {
    // An empty list shows one disabled placeholder so that the menu never opens blank.
    menu_->addAction(QStringLiteral("(none)"))->setEnabled(false);
    return;
  }
  int number = 1;
  for (const QString& path : files_.paths()) {
    QAction* item = menu_->addAction(
        QStringLiteral("&%1 %2").arg(number++).arg(QDir::toNativeSeparators(path)));
    item->setData(path);
    connect(item, &QAction::triggered, this, [this, path] { Open(path); });
  }
}

void RecentFilesMenu::Open(const QString& path) {
  // The path is taken off before the warning, so the next Fill no longer lists it.
  if (!QFileInfo(path).isFile()) {
    files_.Remove(path);
    prompter_->Ask(owner_,
                   QStringLiteral("%1\nThis file no longer exists; it is taken off Recent Files.")
                       .arg(QDir::toNativeSeparators(path)),
                   Prompter::Buttons::Ok, Prompter::Icon::Warning);
    return;
  }
  if (open_(path)) files_.Add(path);
}

}  // namespace orvi
