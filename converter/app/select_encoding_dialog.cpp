/*
 * Lets the user pick a code page from the installed list or a shortcut button, keeping it in
 * chosen_ until OK closes the dialog. Choose sets the choice and mirrors it into the name box and
 * the list. SelectFromList goes the other way, from the list's selection. SelectEncoding wraps the
 * whole modal run.
 */
#include "converter/app/select_encoding_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/qt/code_page_list.h"
#include "common/qt/dialog_place.h"

namespace quenlite::app {

SelectEncodingDialog::SelectEncodingDialog(QWidget* owner, common::CodePage start,
                                           common::RememberedPlace& place)
    : common::qt::OkOnlyDialog(owner),
      owner_(owner),
      place_(place) {
  setWindowTitle(QStringLiteral("Select Encoding"));
  setModal(true);

  auto* prompt = new QLabel(QStringLiteral("Select encoding of your file(s)"), this);
  edit_ = new QLineEdit(this);
  edit_->setReadOnly(true);
  list_ = new QListWidget(this);
  list_->setMinimumSize(360, 220);

  common::qt::FillCodePageList(list_);
  // A double-click takes the item as the choice without closing the dialog.
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { SelectFromList(); });

  // The callbacks given here send a shortcut's code page to Choose and wire the list selection and
  // OK.
  QVBoxLayout* side = common::qt::MakeCodePageButtons(
      this,
      {{"Default", common::AnsiCodePage()},
       {"Shift-Jis", 932},
       {"G B K", 936},
       {"B I G 5", 950},
       {"Unicode", common::kCodePageUtf16Le}},
      [this](common::CodePage cp) { Choose(cp); }, [this] { SelectFromList(); },
      [this] { Ok(); });

  auto* grid = new QGridLayout(this);
  grid->addWidget(prompt, 0, 0);
  grid->addWidget(edit_, 1, 0);
  grid->addWidget(list_, 2, 0);
  grid->addLayout(side, 1, 1, 2, 1);

  // Choose runs after the list is filled, so the starting code page can be selected in it.
  Choose(start);
}

QPushButton* SelectEncodingDialog::button(const QString& text) const {
  // Returns the first child button whose text matches exactly, or null when there is none.
  for (QPushButton* b : findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

// The chosen code page's name goes into the box, and the list item beginning with that name
// is selected.
void SelectEncodingDialog::Choose(common::CodePage cp) {
  chosen_ = cp;
  edit_->setText(common::qt::CodePageName(cp));
  common::qt::SelectCodePageItem(list_, cp);
}

void SelectEncodingDialog::SelectFromList() {
  const std::optional<common::CodePage> cp = common::qt::SelectedCodePage(list_);
  // With nothing selected, the box and chosen_ keep their values.
  if (!cp) return;
  edit_->setText(list_->selectedItems().first()->text());
  chosen_ = *cp;
}

void SelectEncodingDialog::showEvent(QShowEvent* event) {
  common::qt::PlaceOnFirstShow(placed_, place_, this, owner_);
  QDialog::showEvent(event);
}

void SelectEncodingDialog::Ok() {
  common::qt::RememberPlace(this, place_);
  // OK is the only way out, so the result is whatever was chosen last.
  AcceptOk();
}

common::CodePage SelectEncoding(QWidget* owner, common::CodePage start,
                                common::RememberedPlace& place) {
  SelectEncodingDialog dialog(owner, start, place);
  // The result is read after exec returns, since the dialog has no cancel.
  dialog.exec();
  return dialog.chosen();
}

}  // namespace quenlite::app
