#pragma once

// File > Export...: the annotated text in a markup dialect with styles.

#include <QDialog>
#include <QStringList>
#include <optional>
#include <string>

#include "common/placement.h"
#include "editor/core/export_options.h"
#include "editor/core/ruby_list.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace orvi {

class Prompter;

// What the Export dialog needs of the editor and keeps for the run.
struct ExportContext {
  ExportSettings& settings;    // the options live for the whole run
  std::u16string text;         // the document's whole text, CR LF line ends
  const RubyList& list;
  Prompter* prompter;
  QWidget* placement_owner;    // the main window
  QFont text_font;
  common::RememberedPlace& place;
  common::RememberedPlace& font_place;
};

// The Export dialog: the generated markup of the document in an editable field, the tag type,
// the kanji and kana styles, and the ways out (a file or the clipboard).
class ExportDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kPanelHeight = 130;

  ExportDialog(QWidget* owner, ExportContext context);

  // One style group's controls: colour list, Custom, font field, Select, size, Bold, Italic.
  struct StyleGroup {
    QGroupBox* box = nullptr;
    QComboBox* colours = nullptr;
    QPushButton* custom = nullptr;
    QLineEdit* font = nullptr;
    QPushButton* select = nullptr;
    QLineEdit* size = nullptr;
    QCheckBox* bold = nullptr;
    QCheckBox* italic = nullptr;
    bool custom_added = false;  // this opening has appended a "custom" entry
  };

  QPlainTextEdit* output() const { return output_; }
  QComboBox* tag_type_list() const { return tag_types_; }
  QPushButton* style_button() const { return style_; }
  QPushButton* save_button() const { return save_; }
  QPushButton* copy_button() const { return copy_; }
  QPushButton* disable_button() const { return disable_; }
  QPushButton* reset_button() const { return reset_; }
  QPushButton* generate_button() const { return generate_; }
  QCheckBox* add_br_box() const { return add_br_; }
  QCheckBox* use_css_box() const { return use_css_; }
  QCheckBox* black_box() const { return black_; }
  const StyleGroup& kanji() const { return kanji_; }
  const StyleGroup& kana() const { return kana_; }
  bool panel_shown() const { return panel_shown_; }
  QWidget* panel() const { return panel_; }

  // The output field's text with CR LF line ends, the user's edits included.
  std::u16string OutputText() const;
  // Outputs longer than this many code units are shown only in part: the field shows their
  // start, read-only, and Save as... and Copy take the whole output as generated.
  static constexpr std::size_t kMostShown = 1 << 18;
  bool output_cut() const { return whole_output_.has_value(); }
  // True once the output went to a file or the clipboard.
  bool exported() const { return exported_; }

  void done(int result) override;

 private:
  void BuildStyleGroup(StyleGroup& group, const QString& title);
  void FillColours(StyleGroup& group);
  void ApplyTagType(common::MarkupDialect type);
  void ShowControls();
  void SetStyleControlsEnabled(bool enabled);
  void TogglePanel();
  void ToggleStyles();
  void ChooseCustom(StyleGroup& group);
  void SelectFont(StyleGroup& group);
  void ReadStyles();
  void Generate();
  void SaveAs();
  void CopyToClipboard();

  ExportContext context_;
  ExportSettings& settings_;
  QPlainTextEdit* output_ = nullptr;
  QPushButton* style_ = nullptr;
  QComboBox* tag_types_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* copy_ = nullptr;
  QPushButton* exit_ = nullptr;
  QWidget* panel_ = nullptr;
  QPushButton* disable_ = nullptr;
  QPushButton* reset_ = nullptr;
  QCheckBox* add_br_ = nullptr;
  QCheckBox* use_css_ = nullptr;
  QCheckBox* black_ = nullptr;
  QPushButton* generate_ = nullptr;
  QGroupBox* html_group_ = nullptr;
  QGroupBox* common_group_ = nullptr;
  StyleGroup kanji_;
  StyleGroup kana_;
  bool panel_shown_ = true;
  bool applying_ = false;
  bool exported_ = false;
  // The whole output when the field shows only its start.
  std::optional<std::u16string> whole_output_;
};

// Writes the bytes FF FE and then `text` as UTF-16LE to `path` without ever leaving a
// half-written file: a temporary file beside it, then a rename over it. False with a message
// when that fails; an existing file is then left as it was.
bool WriteUtf16File(const QString& path, std::u16string_view text, QString& error);

}  // namespace orvi
