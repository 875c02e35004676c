#pragma once

// "Select Font", opened from the Export dialog's style panel: the installed families that can
// show Japanese.

#include <QDialog>
#include <QStringList>

#include "common/placement.h"

class QListWidget;
class QPushButton;

namespace orvi {

// "Select Font": the installed families that can show Japanese, sorted, without the
// vertical-writing "@" names. OK with a name selected accepts it.
class SelectFontDialog : public QDialog {
  Q_OBJECT
 public:
  SelectFontDialog(QWidget* owner, QWidget* placement_owner, common::RememberedPlace& place);

  // The families offered: those that support Japanese, sorted, none starting with "@".
  static QStringList JapaneseFamilies();

  QListWidget* list() const { return list_; }
  QPushButton* ok_button() const { return ok_; }
  QPushButton* cancel_button() const { return cancel_; }
  // The name chosen with OK; empty otherwise.
  QString chosen() const { return chosen_; }

  void done(int result) override;

 private:
  QListWidget* list_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QString chosen_;
  common::RememberedPlace& place_;
};

}  // namespace orvi
