/*
 * Implements the text search shared by the search commands (FindInText) and the modeless Advanced
 * Find dialog that drives it. FindInText asks the window's QTextDocument for the next occurrence
 * below the selection or above it, can search once more from the other end, and selects what it
 * finds. The dialog writes its check boxes and direction straight into the caller's FindOptions,
 * so they outlast the dialog. Replace and Ruby take two presses: one finds, the next acts on a
 * selection equal to Find What. Replace All and Ruby All search downwards from the top without
 * wrapping, then restore the direction and call Refresh.
 */
#include "editor/app/find_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include "common/qt/dialog_place.h"
#include "editor/app/text_window.h"
#include "editor/app/window_host.h"
#include "editor/core/document.h"
#include "editor/app/prompter.h"
#include "editor/app/qt_text.h"

namespace orvi {

QString WrappedNote(bool down) {
  return down ? QStringLiteral("Passed the end of the text; found from the top.")
              : QStringLiteral("Passed the start of the text; found from the bottom.");
}

bool FindInText(TextWindow& text, const QString& what, const FindOptions& options,
                bool* wrapped) {
  // Cleared first, so a caller that passes `wrapped` reads false whenever the first search finds
  // the occurrence or nothing is found.
  if (wrapped) *wrapped = false;
  QTextDocument::FindFlags flags;
  if (options.match_case) flags |= QTextDocument::FindCaseSensitively;
  if (options.whole_word) flags |= QTextDocument::FindWholeWords;
  const QTextCursor selection = text.textCursor();
  QTextCursor found;
  if (options.down) {
    // Starting at the selection's end keeps the occurrence selected now from being found again, so
    // repeated Find Next presses walk down the text.
    found = text.document()->find(what, selection.selectionEnd(), flags);
  } else {
    found = text.document()->find(what, selection.selectionStart(),
                                  flags | QTextDocument::FindBackward);
    // An occurrence that reaches into the selection is not one before it.
    if (!found.isNull() && found.selectionEnd() > selection.selectionStart()) {
      // Searches once more backwards from the start of that overlapping occurrence.
      found = text.document()->find(what, found.selectionStart(),
                                    flags | QTextDocument::FindBackward);
    }
  }
  if (found.isNull() && wrapped) {
    // Once more over the whole text from the other end.
    found = options.down
                ? text.document()->find(what, 0, flags)
                : text.document()->find(what, text.document()->characterCount() - 1,
                                        flags | QTextDocument::FindBackward);
    *wrapped = !found.isNull();
  }
  // On failure the selection and caret are left as they were.
  if (found.isNull()) return false;
  text.SetSelection(found.selectionStart(), found.selectionEnd());
  text.ensureCursorVisible();
  return true;
}

// --- Advanced Find ----------------------------------------------------------------------------

FindDialog::FindDialog(WindowHost& window, FindOptions& options, common::RememberedPlace& place)
    : QDialog(window.host_widget()), window_(window), options_(options), place_(place) {
  setWindowTitle(QStringLiteral("Advanced Find"));
  // The dialog is deleted when closed; the options live in the caller's FindOptions, so they
  // outlive it.
  setAttribute(Qt::WA_DeleteOnClose);
  // Modeless, so the user can go on editing the text while the dialog stays open.
  setModal(false);

  find_ = new QLineEdit(this);
  replace_ = new QLineEdit(this);
  find_->setFont(window.dialog_font());
  replace_->setFont(window.dialog_font());
  replace_label_ = new QLabel(QStringLiteral("Replace With:"), this);
  match_case_ = new QCheckBox(QStringLiteral("Match Case"), this);
  whole_word_ = new QCheckBox(QStringLiteral("Whole Word"), this);
  enable_replace_ = new QCheckBox(QStringLiteral("Enable Replace"), this);
  ruby_set_ = new QCheckBox(QStringLiteral("Ruby Set Mode"), this);
  auto* direction = new QGroupBox(QStringLiteral("Direction"), this);
  up_ = new QRadioButton(QStringLiteral("Up"), direction);
  down_ = new QRadioButton(QStringLiteral("Down"), direction);
  auto* directions = new QHBoxLayout(direction);
  directions->addWidget(up_);
  directions->addWidget(down_);
  find_next_ = new QPushButton(QStringLiteral("Find Next"), this);
  replace_one_ = new QPushButton(QStringLiteral("Replace"), this);
  replace_all_ = new QPushButton(QStringLiteral("Replace All"), this);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  // Enter in either field presses Find Next.
  find_next_->setDefault(true);

  auto* fields = new QGridLayout;
  fields->addWidget(new QLabel(QStringLiteral("Find What:"), this), 0, 0);
  fields->addWidget(find_, 0, 1);
  fields->addWidget(replace_label_, 1, 0);
  fields->addWidget(replace_, 1, 1);
  auto* boxes = new QGridLayout;
  boxes->addWidget(match_case_, 0, 0);
  boxes->addWidget(enable_replace_, 0, 1);
  boxes->addWidget(whole_word_, 1, 0);
  boxes->addWidget(ruby_set_, 1, 1);
  auto* left = new QVBoxLayout;
  left->addLayout(fields);
  left->addLayout(boxes);
  left->addWidget(direction);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(find_next_);
  buttons->addWidget(replace_one_);
  buttons->addWidget(replace_all_);
  buttons->addWidget(cancel_);
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left, 1);
  layout->addLayout(buttons);

  match_case_->setChecked(options_.match_case);
  whole_word_->setChecked(options_.whole_word);
  find_->setText(options_.last_text);

  // Toggles go straight into the shared options, so FindInText and a reopened dialog see them at
  // once.
  connect(match_case_, &QCheckBox::toggled, this, [this](bool on) { options_.match_case = on; });
  connect(whole_word_, &QCheckBox::toggled, this, [this](bool on) { options_.whole_word = on; });
  // These handlers use clicked, which only user action emits; Refresh's own setChecked calls
  // therefore do not re-enter them.
  connect(enable_replace_, &QCheckBox::clicked, this, [this](bool on) {
    enable_replace_on_ = on;
    Refresh();
  });
  connect(ruby_set_, &QCheckBox::clicked, this, [this](bool on) {
    ruby_set_on_ = on;
    Refresh();
  });
  connect(up_, &QRadioButton::clicked, this, [this] {
    options_.down = false;
    Refresh();
  });
  connect(down_, &QRadioButton::clicked, this, [this] {
    options_.down = true;
    Refresh();
  });
  // A Find Next press reports a miss and wraps around the text.
  connect(find_next_, &QPushButton::clicked, this, [this] { Search(true, true); });
  connect(replace_one_, &QPushButton::clicked, this, [this] {
    if (ruby_set_on_) {
      AnnotateOne();
    } else {
      ReplaceOne();
    }
  });
  connect(replace_all_, &QPushButton::clicked, this, [this] {
    if (ruby_set_on_) {
      AnnotateAll();
    } else {
      ReplaceAll();
    }
  });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  // The radio buttons are first checked here, from options_.down.
  Refresh();
  adjustSize();
  common::qt::PlaceDialog(place_, this, window_.host_widget());
}

void FindDialog::Refresh() {
  const bool ruby_mode = window_.ruby_mode();
  // In Ruby Mode the text cannot change, so only Ruby Set Mode is offered; outside it only
  // Enable Replace.
  if (!ruby_mode) ruby_set_on_ = false;
  ruby_set_->setEnabled(ruby_mode);
  up_->setChecked(!options_.down);
  down_->setChecked(options_.down);
  if (ruby_set_on_) {
    ruby_set_->setChecked(true);
    enable_replace_->setEnabled(false);
    replace_one_->setEnabled(true);
    replace_all_->setEnabled(true);
    // In Ruby Set Mode the second field is enabled because it holds the reading.
    replace_->setEnabled(true);
    replace_label_->setText(QStringLiteral("Ruby With:"));
    replace_one_->setText(QStringLiteral("Ruby"));
    replace_all_->setText(QStringLiteral("Ruby All"));
    return;
  }
  ruby_set_->setChecked(false);
  enable_replace_->setEnabled(!ruby_mode);
  replace_label_->setText(QStringLiteral("Replace With:"));
  replace_one_->setText(QStringLiteral("Replace"));
  replace_all_->setText(QStringLiteral("Replace All"));
  // Entering Ruby Mode turns Enable Replace off, so Replace and Replace All stay disabled there.
  if (ruby_mode) enable_replace_on_ = false;
  enable_replace_->setChecked(enable_replace_on_);
  replace_one_->setEnabled(enable_replace_on_);
  replace_all_->setEnabled(enable_replace_on_);
  replace_->setEnabled(enable_replace_on_);
}

bool FindDialog::Search(bool report, bool wrap) {
  const QString what = find_->text();
  // An empty Find What fails silently even when `report` is set, and is not stored.
  if (what.isEmpty()) return false;
  options_.last_text = what;
  bool wrapped = false;
  if (FindInText(*window_.text_window(), what, options_, wrap ? &wrapped : nullptr)) {
    // An empty note is passed when the search did not wrap.
    window_.SearchFound(wrapped ? WrappedNote(options_.down) : QString());
    return true;
  }
  if (report) {
    window_.prompter()->Ask(this, QStringLiteral("Text not found."), Prompter::Buttons::Ok,
                            Prompter::Icon::Information);
  }
  return false;
}

// The selection is an occurrence to act on only when it is exactly the Find What text, letter
// case included.
static bool SelectionIs(TextWindow& text, const QString& what) {
  const QTextCursor cursor = text.textCursor();
  return cursor.hasSelection() && cursor.selectedText() == what;
}

bool FindDialog::AtMatch() {
  const QString what = find_->text();
  if (what.isEmpty()) return false;
  if (SelectionIs(*window_.text_window(), what)) return true;
  // Not on a match yet: this press only finds the next one.
  Search(false);
  return false;
}

void FindDialog::ReplaceOne() {
  // AtMatch runs first, so a press with an empty Replace With still moves to the next occurrence.
  if (!AtMatch() || replace_->text().isEmpty()) return;
  TextWindow& text = *window_.text_window();
  QTextCursor cursor = text.textCursor();
  cursor.insertText(replace_->text());
  // The caret now sits after the inserted text, so the next downward search starts past it.
  text.setTextCursor(cursor);
  Search(false);
}

void FindDialog::ReplaceAll() {
  const QString what = find_->text();
  const QString with = replace_->text();
  // An empty replacement would only delete text: nothing is done.
  if (what.isEmpty() || with.isEmpty()) return;
  const bool down = options_.down;
  // The loop only works downwards from position 0; the user's direction is restored afterwards.
  options_.down = true;
  TextWindow& text = *window_.text_window();
  text.PutCaret(0);
  if (Search(false)) {
    QTextCursor block(text.document());
    block.beginEditBlock();  // one undo step for the whole replacement
    // Each search begins after the text just inserted, so with "a" replaced by "aa" the new "aa"
    // is not matched again and the loop ends at the last occurrence.
    do {
      QTextCursor cursor = text.textCursor();
      cursor.insertText(with);
      text.setTextCursor(cursor);
    } while (Search(false));
    block.endEditBlock();
  }
  options_.down = down;
  // Puts the radio buttons back in line with the restored direction.
  Refresh();
}

QString FindDialog::Reading() const {
  const QString reading = replace_->text();
  // A field of 63 characters, or an empty one, gives an empty reading rather than a cut one.
  return reading.size() >= 1 && reading.size() <= kMaxReading ? reading : QString();
}

void FindDialog::AnnotateOne() {
  // Ruby acts on the occurrence selected now; without one it says why it did nothing.
  const auto tell = [this](const QString& why) {
    window_.prompter()->Ask(this, why, Prompter::Buttons::Ok, Prompter::Icon::Information);
  };
  if (find_->text().isEmpty()) {
    tell(QStringLiteral("Type the text to annotate in Find What."));
    return;
  }
  TextWindow& text = *window_.text_window();
  if (!SelectionIs(text, find_->text())) {
    // This press only looks for the next occurrence; the next one annotates it.
    if (!Search(false, true)) {
      tell(QStringLiteral("Text not found."));
    }
    return;
  }
  const std::int32_t a = text.SelectionStart();
  const std::int32_t b = text.SelectionEnd();
  // Example: a 31-character selection is refused here, while one of 30 is annotated.
  if (b - a > kMaxBase) {
    tell(QStringLiteral("The found text is longer than %1 characters; Ruby annotates shorter "
                        "runs only.")
             .arg(kMaxBase));
    return;
  }
  if (!window_.AnnotateRange(a, b, FromQString(Reading()))) {
    tell(QStringLiteral("The found text cannot be annotated: it holds a blank, or overlaps a "
                        "run that is annotated already."));
    return;
  }
  // Selects the next occurrence, wrapping, so the following press annotates it.
  Search(false, true);
}

void FindDialog::AnnotateAll() {
  const QString what = find_->text();
  // Only Find What texts shorter than kMaxBase characters are annotated in bulk.
  if (what.isEmpty() || what.size() >= kMaxBase) return;
  const bool down = options_.down;
  options_.down = true;
  TextWindow& text = *window_.text_window();
  text.PutCaret(0);
  const std::u16string reading = FromQString(Reading());
  RubyHistory::Group step(window_.document().history());  // every annotation of one Ruby All is one step
  while (Search(false)) {
    // Occurrences over an existing entry, or that the list refuses, are skipped.
    window_.AnnotateRange(text.SelectionStart(), text.SelectionEnd(), reading);
  }
  options_.down = down;
  Refresh();
}

void FindDialog::done(int result) {
  // The position is taken while the dialog is still shown.
  common::qt::RememberPlace(this, place_);
  QDialog::done(result);
  // Closing after done() lets WA_DeleteOnClose remove the dialog however it ended.
  close();
}

}  // namespace orvi
