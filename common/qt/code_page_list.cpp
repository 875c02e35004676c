#include "common/qt/code_page_list.h"

#include <QList>
#include <QListWidget>
#include <QPair>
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
  std::stable_sort(items.begin(), items.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  list->clear();
  for (const auto& [name, number] : items) {
    auto* item = new QListWidgetItem(name, list);
    item->setData(Qt::UserRole, static_cast<uint>(number));
  }
}

void SelectCodePageItem(QListWidget* list, common::CodePage cp) {
  list->clearSelection();
  const QString name = CodePageName(cp);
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

}  // namespace common::qt
