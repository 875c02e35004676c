#pragma once

// Search > Adv Find...: finding, replacing and, in Ruby Mode, annotating what is found.

#include <QDialog>

#include "common/placement.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace orvi {

class WindowHost;
class TextWindow;

// The search options, kept for the whole run (the dialog may be closed and reopened).
struct FindOptions {
  bool down = true;
  bool match_case = false;
  bool whole_word = false;
  QString last_text;  // every search from the dialog stores its Find What text
};

// Searches the text window for `what` from the end of the selection downwards or from its
// start upwards; selects and shows an occurrence. False when there is none (the selection
// stays). With `wrapped`, a search that reaches the end (or the start) goes on from the other
// end of the text, and *wrapped tells whether it did so to find the occurrence.
bool FindInText(TextWindow& text, const QString& what, const FindOptions& options,
                bool* wrapped = nullptr);

// The status bar's note after a search went on from the other end of the text.
QString WrappedNote(bool down);

// "Advanced Find": a modeless dialog that finds and replaces text, or in Ruby Set Mode
// annotates every occurrence of the search text with the reading typed beside it.
class FindDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kMaxBase = 30;     // longest run Ruby annotates
  static constexpr int kMaxReading = 62;  // longest reading a found run gets

  FindDialog(WindowHost& window, FindOptions& options, common::RememberedPlace& place);

  QLineEdit* find_what() const { return find_; }
  QLineEdit* replace_with() const { return replace_; }
  QLabel* replace_label() const { return replace_label_; }
  QCheckBox* match_case_box() const { return match_case_; }
  QCheckBox* whole_word_box() const { return whole_word_; }
  QCheckBox* enable_replace_box() const { return enable_replace_; }
  QCheckBox* ruby_set_box() const { return ruby_set_; }
  QRadioButton* up_button() const { return up_; }
  QRadioButton* down_button() const { return down_; }
  QPushButton* find_next_button() const { return find_next_; }
  QPushButton* replace_button() const { return replace_one_; }
  QPushButton* replace_all_button() const { return replace_all_; }
  QPushButton* cancel_button() const { return cancel_; }

  // Brings the enabling in line with Ruby Mode and the two mode boxes.
  void Refresh();

  void done(int result) override;

 private:
  // One search with the Find What text; shows "Text not found." when asked to. A search asked
  // for by the user (`wrap`) goes on from the other end; the loops of Replace All and Ruby All
  // do not.
  bool Search(bool report, bool wrap = false);
  // True when the selection is the Find What text; otherwise finds the next one and answers
  // false (Replace and Ruby first find, then act on the next press).
  bool AtMatch();
  void ReplaceOne();
  void ReplaceAll();
  void AnnotateOne();
  void AnnotateAll();
  // The reading a found run gets: the second field when it has 1 to 62 characters.
  QString Reading() const;

  WindowHost& window_;
  FindOptions& options_;
  common::RememberedPlace& place_;
  bool enable_replace_on_ = false;
  bool ruby_set_on_ = false;
  QLineEdit* find_ = nullptr;
  QLineEdit* replace_ = nullptr;
  QLabel* replace_label_ = nullptr;
  QCheckBox* match_case_ = nullptr;
  QCheckBox* whole_word_ = nullptr;
  QCheckBox* enable_replace_ = nullptr;
  QCheckBox* ruby_set_ = nullptr;
  QRadioButton* up_ = nullptr;
  QRadioButton* down_ = nullptr;
  QPushButton* find_next_ = nullptr;
  QPushButton* replace_one_ = nullptr;
  QPushButton* replace_all_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace orvi
