#pragma once

#include <QDialog>
#include <array>

#include "common/placement.h"

class QPushButton;
class QRadioButton;

namespace orvi {

// "Tag Type ": which markup dialect an imported text is in. Starts on the given type; OK keeps
// the selected one, Cancel (also Esc and the close box) answers -1.
class TagTypeDialog : public QDialog {
  Q_OBJECT

 public:
  // type: 0 HTML tags, 1 BBS tags, 2 brackets.
  TagTypeDialog(QWidget* owner, int type, common::RememberedPlace& place);

  // The selected type after OK, -1 after Cancel.
  int type() const { return type_; }
  QRadioButton* radio(int type) const { return radios_[type]; }
  QPushButton* ok_button() const { return ok_; }
  QPushButton* cancel_button() const { return cancel_; }

  void reject() override;

 private:
  void Close(bool ok);

  common::RememberedPlace& place_;
  std::array<QRadioButton*, 3> radios_{};
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  int type_ = -1;
};

}  // namespace orvi
