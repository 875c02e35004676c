/*
 * Builds the Version History dialog and runs it modally; the dialog places itself from the shared
 * RememberedPlace when first shown and writes its position back there when OK closes it.
 */
#include "common/qt/version_history_dialog.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/qt/dialog_place.h"

namespace common::qt {

VersionHistoryDialog::VersionHistoryDialog(QWidget* owner, const QString& history,
                                           common::RememberedPlace& place)
    : OkOnlyDialog(owner), owner_(owner), place_(place) {
  setWindowTitle(QStringLiteral("Version History"));
  setModal(true);

  text_ = new QPlainTextEdit(this);
  text_->setReadOnly(true);
  text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  text_->setPlainText(history);
  text_->setMinimumSize(480, 300);

  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setDefault(true);
  ok_->setAutoDefault(true);
  connect(ok_, &QPushButton::clicked, this, &VersionHistoryDialog::Ok);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_);
  layout->addLayout(buttons);
  ok_->setFocus();
}

void VersionHistoryDialog::showEvent(QShowEvent* event) {
  PlaceOnFirstShow(placed_, place_, this, owner_);
  QDialog::showEvent(event);
}

void VersionHistoryDialog::Ok() {
  // The place is taken before AcceptOk hides the dialog, while its geometry is still what the user
  // sees.
  RememberPlace(this, place_);
  AcceptOk();
}

void ShowVersionHistory(QWidget* owner, const QString& history, common::RememberedPlace& place) {
  VersionHistoryDialog dialog(owner, history, place);
  dialog.exec();
}

}  // namespace common::qt
