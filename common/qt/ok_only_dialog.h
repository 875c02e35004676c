#pragma once

// The base of the dialogs that only their own buttons close (no close box, Esc ignored).

#include <QCloseEvent>
#include <QDialog>

namespace common::qt {

// A dialog that only its OK button (or its other closing buttons) closes: its title bar has no
// close box, and Esc and a close request from the window manager do nothing.
class OkOnlyDialog : public QDialog {
 public:
  explicit OkOnlyDialog(QWidget* owner)
      : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {}

  void reject() override {}  // Esc does nothing

 protected:
  // What OK (or another closing button) does: closes the dialog as accepted.
  void AcceptOk() {
    finished_ = true;
    accept();
  }

  void closeEvent(QCloseEvent* event) override {
    if (finished_) {
      QDialog::closeEvent(event);
      return;
    }
    event->ignore();
  }

 private:
  bool finished_ = false;
};

}  // namespace common::qt
