/*
 * Asks which of three markup dialects a text uses, through radio buttons. type_ starts as given
 * and follows whichever button becomes checked. OK, Cancel, Esc and the close box all go through
 * Close, which stores the dialog's place and, unless OK was pressed, clears type_.
 */
#include "editor/app/tag_type_dialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/qt/dialog_place.h"

namespace orvi {

TagTypeDialog::TagTypeDialog(QWidget* owner, std::optional<common::MarkupDialect> type,
                             common::RememberedPlace& place)
    : QDialog(owner), place_(place), type_(type) {
  setWindowTitle(QStringLiteral("Tag Type "));
  setModal(true);
  const char* const texts[3] = {"HTML tags    <ruby>,<rb>,<rt>",
                                "VEXA BBS tags    [ruby],[rb],[rt]",
                                "Brackets                                  (,)"};
  auto* layout = new QVBoxLayout(this);
  for (int i = 0; i < 3; ++i) {
    radios_[i] = new QRadioButton(QString::fromLatin1(texts[i]), this);
    // With no starting type no button is checked, so type_ stays empty unless one is picked.
    radios_[i]->setChecked(type && i == common::EditorListIndex(*type));
    // toggled also fires for the button being unchecked; only the newly checked one sets type_.
    connect(radios_[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) type_ = common::DialectAtEditorListIndex(i);
    });
    layout->addWidget(radios_[i]);
  }
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setDefault(true);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  connect(ok_, &QPushButton::clicked, this, [this] { Close(true); });
  connect(cancel_, &QPushButton::clicked, this, [this] { Close(false); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  layout->addLayout(buttons);
  adjustSize();
  common::qt::PlaceDialog(place_, this, owner);
}

void TagTypeDialog::Close(bool ok) {
  common::qt::RememberPlace(this, place_);
  if (ok) {
    accept();
  } else {
    type_.reset();
    // The base reject is called directly, since the override would call Close again.
    QDialog::reject();
  }
}

// Esc and the close box call reject, so they also remember the place and answer none.
void TagTypeDialog::reject() { Close(false); }

}  // namespace orvi
