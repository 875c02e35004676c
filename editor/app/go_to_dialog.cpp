/*
 * Implements the Go To dialog, which opens with the caret's line number, counted from 1, already
 * selected. Go turns the entry into a line, reports a number beyond the text and leaves the dialog
 * open, or else moves the caret to the start of that line and accepts. done stores the dialog's
 * position for its next opening.
 */
#include "editor/app/go_to_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/qt/dialog_place.h"
#include "editor/app/ok_cancel_row.h"
#include "editor/app/prompter.h"
#include "editor/app/text_window.h"
#include "editor/app/window_host.h"

namespace orvi {

GoToDialog::GoToDialog(WindowHost& window, common::RememberedPlace& place)
    : QDialog(window.host_widget()), window_(window), place_(place) {
  setWindowTitle(QStringLiteral("Go To"));
  // current_line() counts from 0; the field shows lines from 1.
  line_ = new QLineEdit(QString::number(window.current_line() + 1), this);
  QHBoxLayout* buttons = OkCancelRow(this, ok_, cancel_);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Line Number:"), this));
  row->addWidget(line_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addLayout(buttons);
  line_->selectAll();
  connect(ok_, &QPushButton::clicked, this, &GoToDialog::Go);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  adjustSize();
  common::qt::PlaceDialog(place_, this, window_.host_widget());
}

void GoToDialog::Go() {
  bool ok = false;
  // Anything that is not an unsigned number reads as 0: the caret's own line.
  unsigned line = line_->text().trimmed().toUInt(&ok);
  if (!ok) line = 0;
  TextWindow& text = *window_.text_window();
  // With 12 lines, 13 is refused and 12 goes to line index 11.
  if (line > static_cast<unsigned>(text.LineCount())) {
    window_.prompter()->Ask(this,
                            QStringLiteral("Line number exceeds the maximum. The text has %1 "
                                           "lines.")
                                .arg(text.LineCount()),
                            Prompter::Buttons::Ok, Prompter::Icon::Information);
    // The dialog stays open for a corrected number.
    return;
  }
  // 0 keeps the caret's line but moves the caret to its start.
  const int target = line == 0 ? text.LineOf(text.SelectionStart()) : static_cast<int>(line) - 1;
  text.PutCaret(text.LineStart(target));
  text.ensureCursorVisible();
  accept();
}

void GoToDialog::done(int result) {
  // The position is stored before the dialog is hidden.
  common::qt::RememberPlace(this, place_);
  QDialog::done(result);
}

}  // namespace orvi
