/*
 * Builds and reads the code-page list of the Select Encoding dialogs: FillCodePageList sorts the
 * installed code pages by display name and stores each number in its item, SelectCodePageItem
 * finds an item by that name, and SelectedCodePage reads the number back. MakeCodePageButtons
 * builds the button column, whose clicks call back into the dialog.
 */
#include "common/qt/code_page_list.h"

#include <QList>
#include <QListWidget>
#include <QPair>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace common::qt {

QString CodePageName(common::CodePage cp) {
  return QString::fromStdU16String(common::CodePageDisplayName(cp));
}

void FillCodePageList(QListWidget* list) {
  QList<QPair<QString, common::CodePage>> items;
  for (const common::CodePageInfo& info : common::InstalledCodePages()) {
    items.append({QString::fromStdU16String(info.display_name), info.number});
  }
  // stable_sort keeps the installed order among equal names; QString's less-than compares code
  // units, not by locale collation.
  std::stable_sort(items.begin(), items.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  list->clear();
  for (const auto& [name, number] : items) {
    auto* item = new QListWidgetItem(name, list);
    // Stored as uint under Qt::UserRole, which SelectedCodePage reads back with toUInt.
    item->setData(Qt::UserRole, static_cast<uint>(number));
  }
}

void SelectCodePageItem(QListWidget* list, common::CodePage cp) {
  list->clearSelection();
  const QString name = CodePageName(cp);
  // An empty name would prefix-match every item, so the list stays unselected instead.
  if (name.isEmpty()) return;
  for (int i = 0; i < list->count(); ++i) {
    if (list->item(i)->text().startsWith(name)) {
      list->setCurrentRow(i);
      list->scrollToItem(list->item(i));
      return;
    }
  }
}

std::optional<common::CodePage> SelectedCodePage(const QListWidget* list) {
  const QList<QListWidgetItem*> selected = list->selectedItems();
  if (selected.isEmpty()) return std::nullopt;
  return selected.first()->data(Qt::UserRole).toUInt();
}

QVBoxLayout* MakeCodePageButtons(QWidget* dialog,
                                 std::initializer_list<CodePageShortcut> shortcuts,
                                 const std::function<void(common::CodePage)>& choose,
                                 const std::function<void()>& select_from_list,
                                 const std::function<void()>& ok) {
  auto* side = new QVBoxLayout;
  for (const CodePageShortcut& s : shortcuts) {
    auto* b = new QPushButton(QString::fromLatin1(s.text), dialog);
    // Without auto-default a focused shortcut does not take Enter, which stays with OK.
    b->setAutoDefault(false);
    const common::CodePage cp = s.cp;
    // cp is copied into the lambda because s belongs to the initializer list, which ends with this
    // call.
    QObject::connect(b, &QPushButton::clicked, dialog, [choose, cp] { choose(cp); });
    side->addWidget(b);
  }
  side->addSpacing(10);
  auto* select = new QPushButton(QStringLiteral(">> Select"), dialog);
  select->setAutoDefault(false);
  QObject::connect(select, &QPushButton::clicked, dialog, select_from_list);
  side->addWidget(select);
  side->addStretch();
  auto* ok_button = new QPushButton(QStringLiteral("OK"), dialog);
  ok_button->setDefault(true);
  QObject::connect(ok_button, &QPushButton::clicked, dialog, ok);
  side->addWidget(ok_button);
  return side;
}

}  // namespace common::qt
