#pragma once

// The Version History dialog both programs show from their version link, and running it.

#include "common/placement.h"
#include "common/qt/ok_only_dialog.h"

class QPlainTextEdit;
class QPushButton;

namespace common::qt {

// The Version History dialog: the history text read-only with a vertical scroll bar, and OK.
// Only OK closes it: Esc and the window's close box do nothing. It opens where `place` says
// (centred on the owner the first time) and OK remembers where it stood.
class VersionHistoryDialog : public OkOnlyDialog {
  Q_OBJECT

 public:
  VersionHistoryDialog(QWidget* owner, const QString& history,
                       common::RememberedPlace& place);

  QPlainTextEdit* text() const { return text_; }
  QPushButton* okButton() const { return ok_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Ok();

  QWidget* owner_;
  common::RememberedPlace& place_;
  QPlainTextEdit* text_;
  QPushButton* ok_;
  bool placed_ = false;
};

// Runs the dialog modally over `owner`.
void ShowVersionHistory(QWidget* owner, const QString& history, common::RememberedPlace& place);

}  // namespace common::qt
