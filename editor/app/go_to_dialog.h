#pragma once

// Search > Go To...: moves the caret to the start of a line.

#include <QDialog>

#include "common/placement.h"

class QLineEdit;
class QPushButton;

namespace orvi {

class WindowHost;

// "Go To": the line number asked for, 0 for the caret's own line.
class GoToDialog : public QDialog {
  Q_OBJECT
 public:
  GoToDialog(WindowHost& window, common::RememberedPlace& place);

  QLineEdit* line_edit() const { return line_; }
  QPushButton* ok_button() const { return ok_; }
  QPushButton* cancel_button() const { return cancel_; }

  void done(int result) override;

 private:
  void Go();

  WindowHost& window_;
  common::RememberedPlace& place_;
  QLineEdit* line_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace orvi
