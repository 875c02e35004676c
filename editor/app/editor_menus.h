#pragma once

// The editor's menus, items and keys in their order: the main menu bar, the Verification
// menu that stands in for it, the two keys without an item, and the pop-up menus of the text
// window and the Ruby Table.

#include <QKeySequence>
#include <QList>
#include <QString>
#include <functional>

#include "editor/app/commands.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace orvi {

// Makes one item (in `menu`, or none for a key alone) that carries out `command`.
using AddMenuItem = std::function<QAction*(QMenu* menu, Command command, const QString& text,
                                           bool checkable, const QList<QKeySequence>& keys)>;

// The menus that are not in the bar, and the one that is hidden at first.
struct EditorMenus {
  QMenu* text = nullptr;          // the text window's pop-up
  QMenu* list = nullptr;          // the Ruby Table's pop-up
  QMenu* verification = nullptr;  // stands in for the main menus while Verify is shown
  QMenu* recent = nullptr;        // File > Recent Files, filled each time it opens
};

EditorMenus BuildEditorMenus(QMenuBar& bar, QWidget& owner, const AddMenuItem& add);

}  // namespace orvi
