/*
 * Runs the modal dialog that decides what happens to one existing destination file and records the
 * decision in a SaveAnswer. Overwrite and Skip go straight through Choose. Rename first switches
 * the same dialog into rename mode, and only a second press reads the typed path. Every exit goes
 * through Finish, which stores the dialog's position in the shared RememberedPlace before
 * accepting. showEvent uses the same place on the first show.
 */
#include "converter/app/save_dialog.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/qt/dialog_place.h"
#include "converter/app/path_text.h"
#include "converter/app/prompts.h"
#include "converter/core/batch.h"

namespace quenlite::app {

SaveDialog::SaveDialog(QWidget* owner, const QString& pending_path,
                       common::RememberedPlace& place, Prompts& prompts)
    : OkOnlyDialog(owner),
      owner_(owner),
      place_(place),
      prompts_(prompts) {
  setWindowTitle(QStringLiteral("Save"));
  setModal(true);

  edit_ = new QPlainTextEdit(this);
  edit_->setObjectName(QStringLiteral("path"));
  edit_->setPlainText(pending_path);
  edit_->setReadOnly(true);
  edit_->setTabChangesFocus(true);
  edit_->setFont(PathFont());
  // The height is three text lines plus 12 pixels, so a long wrapped path stays in view. For
  // example, a 16-pixel line spacing gives 60 pixels.
  edit_->setFixedHeight(edit_->fontMetrics().lineSpacing() * 3 + 12);
  edit_->setMinimumWidth(380);

  message_ = new QLabel(QStringLiteral("File already exists. Do you want to"), this);
  overwrite_ = new QPushButton(QStringLiteral("Overwrite"), this);
  skip_ = new QPushButton(QStringLiteral("Skip"), this);
  rename_ = new QPushButton(QStringLiteral("Rename"), this);
  to_all_ = new QCheckBox(QStringLiteral("To All"), this);
  // Overwrite starts as the default button and holds the focus, so Enter overwrites until rename
  // mode hands the default to Rename.
  overwrite_->setDefault(true);

  connect(overwrite_, &QPushButton::clicked, this, [this] { Choose(SaveChoice::Overwrite); });
  connect(skip_, &QPushButton::clicked, this, [this] { Choose(SaveChoice::Skip); });
  connect(rename_, &QPushButton::clicked, this, &SaveDialog::RenamePressed);
  // A choice for all is always Overwrite or Skip.
  connect(to_all_, &QCheckBox::toggled, this, [this](bool on) { rename_->setEnabled(!on); });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(overwrite_);
  buttons->addWidget(skip_);
  buttons->addWidget(rename_);
  buttons->addSpacing(8);
  buttons->addWidget(to_all_);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(edit_);
  layout->addWidget(message_);
  layout->addLayout(buttons);
  overwrite_->setFocus();
  // The filter sees key presses in the path box before the box does, which is how Enter becomes a
  // button press.
  edit_->installEventFilter(this);
}

// Enter in the path box presses the default button instead of starting a new line.
bool SaveDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Enter presses the default button of the current mode: OK (the Rename button) in rename
      // mode, Overwrite otherwise.
      if (rename_mode_) rename_->click();
      else overwrite_->click();
      // Returning true swallows the key, so no newline reaches the box.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void SaveDialog::showEvent(QShowEvent* event) {
  common::qt::PlaceOnFirstShow(placed_, place_, this, owner_);
  QDialog::showEvent(event);
}

void SaveDialog::Choose(SaveChoice choice) {
  answer_.choice = choice;
  // To All is read at the moment of choosing. new_path is cleared because only a rename carries
  // one.
  answer_.to_all = to_all_->isChecked();
  answer_.new_path.clear();
  Finish();
}

void SaveDialog::RenamePressed() {
  // The first press only switches modes. The path is read on the next press of the same button,
  // now labelled OK.
  if (!rename_mode_) {
    rename_mode_ = true;
    overwrite_->hide();
    skip_->hide();
    to_all_->hide();
    to_all_->setChecked(false);
    edit_->setReadOnly(false);
    rename_->setText(QStringLiteral("OK"));
    rename_->setDefault(true);
    message_->setText(QStringLiteral("Please enter new filename."));
    edit_->setFocus();
    edit_->selectAll();
    return;
  }
  // The whole entered path is taken: a path cut short would write somewhere else.
  QString path = edit_->toPlainText();
  // Line breaks are removed rather than cut at, so a path typed or pasted over several lines is
  // kept whole.
  path.remove(QLatin1Char('\r'));
  path.remove(QLatin1Char('\n'));
  SaveChoice choice = SaveChoice::Rename;
  // If the typed path exists, the user is asked again, and Yes turns the answer into an Overwrite
  // of that path.
  if (!path.isEmpty() && PathExists(ToCorePath(path))) {
    if (!prompts_.AskYesNo(this, QStringLiteral("Save"), QStringLiteral("Do you want to overwrite?")))
      return;  // stays in rename mode
    choice = SaveChoice::Overwrite;
  }
  answer_.choice = choice;
  answer_.to_all = false;
  answer_.new_path = ToCorePath(path);
  Finish();
}

void SaveDialog::Finish() {
  // The position is stored before AcceptOk closes the dialog, so the shared place holds where this
  // dialog was last.
  common::qt::RememberPlace(this, place_);
  AcceptOk();
}

}  // namespace quenlite::app
