/*
 * Lists the installed font families that support Japanese and returns the one chosen with OK. The
 * constructor fills the list, wires OK, Cancel and double-click, and places the dialog at the
 * remembered place. done stores that place however the dialog closes.
 */
#include "editor/app/select_font_dialog.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/qt/dialog_place.h"
#include "editor/app/ok_cancel_row.h"

namespace orvi {

QStringList SelectFontDialog::JapaneseFamilies() {
  QStringList families;
  for (const QString& family : QFontDatabase::families(QFontDatabase::Japanese)) {
    // Families whose names begin with "@" are left out.
    if (!family.startsWith(u'@')) families << family;
  }
  families.sort();
  families.removeDuplicates();
  return families;
}

SelectFontDialog::SelectFontDialog(QWidget* owner, QWidget* placement_owner,
                                   common::RememberedPlace& place)
    : QDialog(owner), place_(place) {
  setWindowTitle(QStringLiteral("Select Font"));
  list_ = new QListWidget(this);
  list_->addItems(JapaneseFamilies());
  QHBoxLayout* buttons = OkCancelRow(this, ok_, cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addLayout(buttons);
  resize(260, 320);
  connect(ok_, &QPushButton::clicked, this, [this] {
    // OK with no selected current item rejects, so chosen_ stays empty.
    if (list_->currentItem() && list_->currentItem()->isSelected()) {
      chosen_ = list_->currentItem()->text();
      accept();
    } else {
      reject();
    }
  });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  // A double-click goes through OK's click, so it gets the same check and accept.
  connect(list_, &QListWidget::itemDoubleClicked, ok_, &QPushButton::click);
  common::qt::PlaceDialog(place_, this, placement_owner);
}

// Accept, reject and Esc all end here, so the place is remembered on every close.
void SelectFontDialog::done(int result) {
  common::qt::RememberPlace(this, place_);
  QDialog::done(result);
}

}  // namespace orvi
