#pragma once

#include <optional>
#include <string>

#include "common/charset_detect.h"
#include "common/codepages.h"
#include "common/placement.h"
#include "common/qt/ok_only_dialog.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace orvi {

// "Select Encoding": which code page a text without a Unicode signature is in. The installed
// code pages in a list sorted by number (each item carries its number), the chosen one's name
// in a read-only box, buttons for the usual code pages, what the bytes most likely are, and a
// preview of the file's first lines in the chosen code page. OK is the only way out.
//
// The dialog starts on the given code page, or on the guessed one when the guess is sure.
class SelectEncodingDialog : public common::qt::OkOnlyDialog {
  Q_OBJECT

 public:
  // The detector's confidence (1 to 100) from which its guess is chosen at the start. Short or
  // plain Latin texts score below it (a few Shift-JIS kana can look like Western text at 60).
  static constexpr int kSureConfidence = 80;

  // bytes: the file's content, for the guess and the preview; file_name: shown above the
  // preview; ansi: the code page of "Default".
  SelectEncodingDialog(QWidget* owner, common::CodePage start, common::CodePage ansi,
                       const std::string& bytes, const QString& file_name,
                       common::RememberedPlace& place);

  common::CodePage chosen() const { return chosen_; }
  const std::optional<common::DetectedCodePage>& detected() const { return detected_; }

  QLineEdit* name_edit() const { return edit_; }
  QListWidget* list() const { return list_; }
  QLabel* detected_label() const { return detected_label_; }
  QPlainTextEdit* preview() const { return preview_; }
  QPushButton* button(const QString& text) const;

 private:
  void Choose(common::CodePage cp);
  void SelectFromList();
  void ShowPreview();
  void Ok();

  QWidget* owner_;
  common::RememberedPlace& place_;
  const std::string& bytes_;
  std::optional<common::DetectedCodePage> detected_;
  QLineEdit* edit_ = nullptr;
  QListWidget* list_ = nullptr;
  QLabel* detected_label_ = nullptr;
  QPlainTextEdit* preview_ = nullptr;
  common::CodePage chosen_ = 0;
};

}  // namespace orvi
