#pragma once

#include <QDialog>
#include <array>
#include <optional>

#include "common/placement.h"
#include "common/tag_type.h"

class QPushButton;
class QRadioButton;

namespace orvi {

// "Tag Type ": which markup dialect an imported text is in. Starts on the given type; OK keeps
// the selected one, Cancel (also Esc and the close box) answers none.
class TagTypeDialog : public QDialog {
  Q_OBJECT

 public:
  // The radio buttons stand in the editor's list order: HTML tags, BBS tags, brackets.
  TagTypeDialog(QWidget* owner, std::optional<common::MarkupDialect> type,
                common::RememberedPlace& place);

  // The selected type after OK, none after Cancel.
  std::optional<common::MarkupDialect> type() const { return type_; }
  QRadioButton* radio(int index) const { return radios_[index]; }
  QPushButton* ok_button() const { return ok_; }
  QPushButton* cancel_button() const { return cancel_; }

  void reject() override;

 private:
  void Close(bool ok);

  common::RememberedPlace& place_;
  std::array<QRadioButton*, 3> radios_{};
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  std::optional<common::MarkupDialect> type_;
};

}  // namespace orvi
