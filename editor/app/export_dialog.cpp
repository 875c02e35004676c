/*
 * Shows the export text generated from the document and lets the user save it as a UTF-16
 * little-endian file or copy it to the clipboard. The dialog works on its own copy of the settings
 * in settings_. Checkbox handlers write to it at once, ReadStyles copies the style controls into
 * it before each Generate, and ApplyTagType writes settings_ back into the controls. Most changes
 * run ApplyTagType, then ShowControls, then Generate, so the enabled controls and the output both
 * follow the tag type. exported_ records a successful save or copy, and done stores the dialog's
 * place on every close.
 */
#include "editor/app/export_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "common/qt/dialog_place.h"
#include "common/file_io.h"
#include "editor/app/prompter.h"
#include "editor/app/qt_text.h"
#include "editor/app/select_font_dialog.h"
#include "editor/core/export_generator.h"

namespace orvi {

namespace {

// The item data role that holds each entry's QColor, kept apart from its display text. The
// delegate and ReadStyles read it back from here.
constexpr int kColourRole = Qt::UserRole + 1;
// Equals the number of fixed colours. With N entries, the fixed ones sit at 0..N-1 and the
// "custom" entry that ChooseCustom appends lands exactly at N.
constexpr int kCustomIndex = static_cast<int>(kColourList.size());

// Draws a colour list entry: the window background (highlight when selected), a swatch over
// the left quarter framed in black (grey-text colour when the list is disabled) and the name
// to the right of it.
class ColourDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // save and restore bracket all the pen changes, so the next item painted starts from the
  // painter's original state.
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    const bool enabled = option.state & QStyle::State_Enabled;
    const QPalette& pal = option.palette;
    painter->save();
    painter->fillRect(option.rect, selected ? pal.highlight() : pal.base());
    // The swatch is inset 2 pixels and covers a quarter of the width. For a 120×20 row at (0,0),
    // the swatch is 26×16 at (2,2) and the text starts at x=32.
    const QRect swatch(option.rect.left() + 2, option.rect.top() + 2,
                       option.rect.width() / 4 - 4, option.rect.height() - 4);
    const QColor colour = enabled ? index.data(kColourRole).value<QColor>()
                                  : pal.color(QPalette::Disabled, QPalette::Text);
    painter->fillRect(swatch, colour);
    painter->setPen(Qt::black);
    // A stroked QRect covers one extra pixel to the right and below, so the rect is shrunk by one
    // to keep the black frame on the swatch's own edge.
    painter->drawRect(swatch.adjusted(0, 0, -1, -1));
    painter->setPen(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
    const QRect text_rect = option.rect.adjusted(option.rect.width() / 4 + 2, 0, 0, 0);
    painter->drawText(text_rect, Qt::AlignVCenter | Qt::AlignLeft,
                      index.data(Qt::DisplayRole).toString());
    // The focused entry gets a dotted frame around the whole row, drawn in the text colour.
    if (option.state & QStyle::State_HasFocus) {
      painter->setPen(QPen(pal.color(QPalette::Text), 1, Qt::DotLine));
      painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
  }
};

// A swatch for the closed list, in the same look as the entries.
QIcon SwatchIcon(const QColor& colour) {
  // The frame at (0,0,23,11) follows the same one-pixel rule, so it lands on the pixmap's last
  // column and row.
  QPixmap pixmap(24, 12);
  pixmap.fill(colour);
  QPainter painter(&pixmap);
  painter.setPen(Qt::black);
  painter.drawRect(0, 0, 23, 11);
  return QIcon(pixmap);
}

QColor ColourOf(const ColourEntry& e) { return QColor(e.red, e.green, e.blue); }

}  // namespace

// --- writing the file ---------------------------------------------------------------------------

bool WriteUtf16File(const QString& path, std::u16string_view text, QString& error) {
  // FF FE is the UTF-16 little-endian byte order mark. Each code unit is then written low byte
  // first, so u'A' (0x0041) becomes 41 00.
  std::string bytes = "\xFF\xFE";
  // The size is known up front: 2 bytes for the mark plus 2 per code unit.
  bytes.reserve(2 + 2 * text.size());
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  // encodeName turns the path into the local 8-bit file name form that the std::string API takes.
  const common::SafeWriteResult result =
      common::WriteFileReplacing(QFile::encodeName(path).toStdString(), bytes);
  if (result.ok()) return true;
  // `error` is written only on failure. The caller shows it.
  error = QStringLiteral("The file could not be saved: %1")
              .arg(QString::fromStdString(common::DescribeWriteFailure(result)));
  return false;
}

// --- the Export dialog ------------------------------------------------------------------------

ExportDialog::ExportDialog(QWidget* owner, ExportContext context)
    : QDialog(owner), context_(std::move(context)), settings_(context_.settings) {
  // settings_ is initialised from context_ after the move, which works only because member
  // initialisation follows declaration order and context_ is declared first.
  setWindowTitle(QStringLiteral("Export"));

  output_ = new QPlainTextEdit(this);
  output_->setFont(context_.text_font);
  // No wrapping, so each generated line is shown as one line, as it will be saved.
  output_->setLineWrapMode(QPlainTextEdit::NoWrap);
  output_->setMinimumSize(560, 240);

  style_ = new QPushButton(QStringLiteral("Style..."), this);
  tag_types_ = new QComboBox(this);
  // The item order must match the mapping used by common::EditorListIndex and
  // DialectAtEditorListIndex, since indices go both ways through them.
  tag_types_->addItems({QStringLiteral("HTML tags"), QStringLiteral("VEXA BBS tags"),
                        QStringLiteral("Brackets")});
  save_ = new QPushButton(QStringLiteral("Save as..."), this);
  copy_ = new QPushButton(QStringLiteral("Copy To Clipboard"), this);
  exit_ = new QPushButton(QStringLiteral("Exit"), this);
  auto* row = new QHBoxLayout;
  row->addWidget(style_);
  row->addWidget(tag_types_);
  row->addStretch();
  row->addWidget(save_);
  row->addWidget(copy_);
  row->addWidget(exit_);

  panel_ = new QWidget(this);
  // The height is fixed so that TogglePanel can grow or shrink the dialog by exactly kPanelHeight.
  panel_->setFixedHeight(kPanelHeight);
  BuildStyleGroup(kanji_, QStringLiteral("Kanji Style"));
  BuildStyleGroup(kana_, QStringLiteral("Kana Style"));
  html_group_ = new QGroupBox(QStringLiteral("HTML"), panel_);
  add_br_ = new QCheckBox(QStringLiteral("Add <br>"), html_group_);
  use_css_ = new QCheckBox(QStringLiteral("Use CSS"), html_group_);
  auto* html = new QHBoxLayout(html_group_);
  html->setContentsMargins(6, 2, 6, 2);
  html->addWidget(add_br_);
  html->addWidget(use_css_);
  common_group_ = new QGroupBox(QStringLiteral("Common"), panel_);
  disable_ = new QPushButton(QStringLiteral("Disable"), common_group_);
  reset_ = new QPushButton(QStringLiteral("Reset"), common_group_);
  black_ = new QCheckBox(QStringLiteral("Black as default"), common_group_);
  generate_ = new QPushButton(QStringLiteral("Generate"), common_group_);
  auto* common = new QGridLayout(common_group_);
  common->setContentsMargins(6, 2, 6, 2);
  common->setVerticalSpacing(2);
  common->addWidget(disable_, 0, 0);
  common->addWidget(reset_, 0, 1);
  common->addWidget(black_, 1, 0);
  common->addWidget(generate_, 1, 1);
  auto* side = new QVBoxLayout;
  side->setSpacing(2);
  side->addWidget(html_group_);
  side->addWidget(common_group_);
  auto* panel = new QHBoxLayout(panel_);
  panel->setContentsMargins(0, 0, 0, 0);
  panel->addWidget(kanji_.box);
  panel->addWidget(kana_.box);
  panel->addLayout(side);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(output_, 1);
  layout->addLayout(row);
  layout->addWidget(panel_);

  connect(style_, &QPushButton::clicked, this, &ExportDialog::TogglePanel);
  // ApplyTagType sets this combo box's index itself, which emits currentIndexChanged. applying_
  // stops that from re-entering ApplyTagType. An index with no dialect, such as -1, is ignored.
  connect(tag_types_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (applying_) return;
    if (const auto type = common::DialectAtEditorListIndex(index)) ApplyTagType(*type);
  });
  connect(save_, &QPushButton::clicked, this, &ExportDialog::SaveAs);
  connect(copy_, &QPushButton::clicked, this, &ExportDialog::CopyToClipboard);
  connect(exit_, &QPushButton::clicked, this, &QDialog::accept);
  connect(disable_, &QPushButton::clicked, this, &ExportDialog::ToggleStyles);
  // Reset runs ApplyTagType again with the current type, so the controls are refilled from what it
  // leaves in settings_ and the output is regenerated.
  connect(reset_, &QPushButton::clicked, this,
          [this] { ApplyTagType(settings_.options.tag_type); });
  // These three checkboxes write straight into the options. ReadStyles does not read them.
  connect(add_br_, &QCheckBox::toggled, this,
          [this](bool on) { settings_.options.add_br = on; });
  connect(use_css_, &QCheckBox::toggled, this,
          [this](bool on) { settings_.options.use_css = on; });
  connect(black_, &QCheckBox::toggled, this,
          [this](bool on) { settings_.options.black_as_default = on; });
  connect(generate_, &QPushButton::clicked, this, &ExportDialog::Generate);

  // The colour lists are filled before ApplyTagType so that a stored colour_index has an entry to
  // select.
  FillColours(kanji_);
  FillColours(kana_);
  // At this point the panel is still part of the layout, so the size includes it. The TogglePanel
  // below then takes kPanelHeight off.
  adjustSize();
  // Fills every control from settings_ and generates the first output.
  ApplyTagType(settings_.options.tag_type);
  TogglePanel();  // the panel is hidden at every opening
  // The dialog is placed only after its final size is known.
  common::qt::PlaceDialog(context_.place, this, context_.placement_owner);
}

void ExportDialog::BuildStyleGroup(StyleGroup& group, const QString& title) {
  group.box = new QGroupBox(title, panel_);
  group.colours = new QComboBox(group.box);
  // The delegate is parented to the combo box, so it is deleted along with it.
  group.colours->setItemDelegate(new ColourDelegate(group.colours));
  group.colours->setMinimumWidth(130);
  group.custom = new QPushButton(QStringLiteral("Custom"), group.box);
  group.font = new QLineEdit(group.box);
  group.select = new QPushButton(QStringLiteral("Select"), group.box);
  group.size = new QLineEdit(group.box);
  group.size->setMaximumWidth(40);
  group.bold = new QCheckBox(QStringLiteral("Bold"), group.box);
  group.italic = new QCheckBox(QStringLiteral("Italic"), group.box);
  auto* grid = new QGridLayout(group.box);
  grid->setContentsMargins(6, 2, 6, 2);
  grid->setVerticalSpacing(2);
  grid->addWidget(group.colours, 0, 0, 1, 3);
  grid->addWidget(group.custom, 0, 3);
  grid->addWidget(new QLabel(QStringLiteral("Font"), group.box), 1, 0);
  grid->addWidget(group.font, 1, 1, 1, 2);
  grid->addWidget(group.select, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("Size"), group.box), 2, 0);
  grid->addWidget(group.size, 2, 1);
  grid->addWidget(group.bold, 2, 2);
  grid->addWidget(group.italic, 2, 3);
  // `group` is kanji_ or kana_, members that live as long as the dialog, so capturing them by
  // reference stays valid.
  connect(group.custom, &QPushButton::clicked, this, [this, &group] { ChooseCustom(group); });
  connect(group.select, &QPushButton::clicked, this, [this, &group] { SelectFont(group); });
}

void ExportDialog::FillColours(StyleGroup& group) {
  group.colours->clear();
  for (const ColourEntry& e : kColourList) {
    group.colours->addItem(SwatchIcon(ColourOf(e)), ToQString(e.name));
    group.colours->setItemData(group.colours->count() - 1, ColourOf(e), kColourRole);
  }
  // No colour is selected until ApplyTagType picks one. ReadStyles leaves both colour fields empty
  // for -1.
  group.colours->setCurrentIndex(-1);
  // clear() removed any custom entry, so the next ChooseCustom must append it again.
  group.custom_added = false;
}

void ExportDialog::ApplyTagType(common::MarkupDialect type) {
  orvi::ApplyTagType(settings_, type);
  // Set only around the control updates, so the combo box's own signal is ignored. It is cleared
  // before ShowControls and Generate.
  applying_ = true;
  // Puts back the label that ToggleStyles changed to "Enable".
  disable_->setText(QStringLiteral("Disable"));
  tag_types_->setCurrentIndex(common::EditorListIndex(type));
  const auto set_group = [type](StyleGroup& group, const StyleControls& values) {
    group.font->setText(ToQString(values.font));
    group.size->setText(ToQString(values.size));
    group.bold->setChecked(values.bold);
    group.italic->setChecked(values.italic);
    // Brackets leaves the colours as they are.
    if (type != common::MarkupDialect::Brackets && values.colour_index) {
      group.colours->setCurrentIndex(*values.colour_index);
    }
  };
  set_group(kanji_, settings_.kanji);
  set_group(kana_, settings_.kana);
  applying_ = false;
  // Enabling is updated before generating, so both reflect the controls just set.
  ShowControls();
  Generate();
}

// The enabling that follows the tag type, the panel and whether styles are on.
void ExportDialog::ShowControls() {
  // Style controls need HTML or BBS and a visible panel. For BBS with the panel shown and styles
  // on, the style groups, Disable, Reset and Black are enabled while Add <br> and Use CSS stay
  // disabled. For Brackets, all of them are disabled.
  const ExportOptions& o = settings_.options;
  const bool html = o.tag_type == common::MarkupDialect::Html;
  const bool bbs = o.tag_type == common::MarkupDialect::Bbs;
  const bool styled = (html || bbs) && panel_shown_;
  const bool on = styled && o.styles_enabled;
  SetStyleControlsEnabled(on);
  disable_->setEnabled(styled);
  reset_->setEnabled(styled);
  add_br_->setChecked(o.add_br);
  use_css_->setChecked(o.use_css);
  black_->setChecked(o.black_as_default);
  add_br_->setEnabled(html && panel_shown_ && o.styles_enabled);
  use_css_->setEnabled(html && panel_shown_ && o.styles_enabled);
  // Unlike the other two checkboxes, Black's enabling does not depend on panel_shown_.
  black_->setEnabled((html || bbs) && o.styles_enabled);
}

void ExportDialog::SetStyleControlsEnabled(bool enabled) {
  for (StyleGroup* group : {&kanji_, &kana_}) {
    for (QWidget* w : std::initializer_list<QWidget*>{group->colours, group->custom, group->font,
                                                      group->select, group->size, group->bold,
                                                      group->italic}) {
      w->setEnabled(enabled);
    }
  }
}

// The height is read before the flip. activate() lays the dialog out again without or with the
// panel before the resize adds or removes kPanelHeight.
void ExportDialog::TogglePanel() {
  const int h = height();
  panel_shown_ = !panel_shown_;
  panel_->setVisible(panel_shown_);
  layout()->activate();
  resize(width(), panel_shown_ ? h + kPanelHeight : h - kPanelHeight);
  if (panel_shown_) {
    // Showing the panel refreshes the controls and output. Hiding it only runs ShowControls, which
    // disables the style controls because `styled` needs panel_shown_.
    ApplyTagType(settings_.options.tag_type);
  } else {
    ShowControls();
  }
}

// Turning styles back on goes through ApplyTagType, which resets the button label and regenerates.
// Turning them off disables every style control whatever the type, then regenerates.
void ExportDialog::ToggleStyles() {
  if (!settings_.options.styles_enabled) {
    ApplyTagType(settings_.options.tag_type);
    return;
  }
  settings_.options.styles_enabled = false;
  SetStyleControlsEnabled(false);
  add_br_->setEnabled(false);
  use_css_->setEnabled(false);
  black_->setEnabled(false);
  disable_->setText(QStringLiteral("Enable"));
  Generate();
}

void ExportDialog::ChooseCustom(StyleGroup& group) {
  QColor chosen;
  // The colour dialog opens on the selected entry's colour, or on white when nothing is selected.
  const QColor initial = group.colours->currentIndex() >= 0
                             ? group.colours->currentData(kColourRole).value<QColor>()
                             : QColor(Qt::white);
  // On cancel nothing changes.
  if (!context_.prompter->ChooseColour(this, initial, chosen)) return;
  // The custom entry is appended once. Later choices overwrite its icon and colour, and it lands
  // at kCustomIndex because FillColours adds exactly kColourList.size() entries first.
  if (!group.custom_added) {
    group.colours->addItem(QStringLiteral("custom"));
    group.custom_added = true;
  }
  group.colours->setItemIcon(kCustomIndex, SwatchIcon(chosen));
  group.colours->setItemData(kCustomIndex, chosen, kColourRole);
  group.colours->setCurrentIndex(kCustomIndex);
}

void ExportDialog::SelectFont(StyleGroup& group) {
  SelectFontDialog dialog(this, context_.placement_owner, context_.font_place);
  // The font name is replaced only when the dialog is accepted with a non-empty choice.
  if (context_.prompter->RunDialog(dialog) == QDialog::Accepted && !dialog.chosen().isEmpty()) {
    group.font->setText(dialog.chosen());
  }
}

// Maps each group's selection to settings: 0..N-1 becomes colour_index, N becomes custom_colour,
// and -1 sets neither. Font and size are copied as plain text.
void ExportDialog::ReadStyles() {
  const auto read = [](const StyleGroup& group, StyleControls& values) {
    const int index = group.colours->currentIndex();
    values.colour_index.reset();
    values.custom_colour.reset();
    if (index >= 0 && index < kCustomIndex) {
      values.colour_index = index;
    } else if (index == kCustomIndex) {
      // rgb() carries an alpha byte on top, and the mask keeps only 24-bit RGB. For example,
      // opaque red 0xFFFF0000 becomes 0xFF0000.
      values.custom_colour = group.colours->itemData(index, kColourRole).value<QColor>().rgb() &
                             0xFFFFFFu;
    }
    values.font = FromQString(group.font->text());
    values.size = FromQString(group.size->text());
    values.bold = group.bold->isChecked();
    values.italic = group.italic->isChecked();
  };
  read(kanji_, settings_.kanji);
  read(kana_, settings_.kana);
}

void ExportDialog::Generate() {
  // Styles are read first so that the output matches the controls even when only Generate was
  // pressed.
  ReadStyles();
  std::u16string output = GenerateExport(settings_, context_.text, context_.list);
  // Output that fits is shown whole and can be edited. whole_output_ is cleared so that OutputText
  // reads the field, edits included.
  if (output.size() <= kMostShown) {
    whole_output_.reset();
    output_->setReadOnly(false);
    output_->setPlainText(ToQString(output));
    return;
  }
  // A field holding megabytes takes seconds to lay out and twice the memory; its start is
  // enough to look at, and it cannot be edited, so that what is saved is what was generated.
  std::size_t cut = kMostShown;
  // The mask 0xFC00 matches a high surrogate (0xD800–0xDBFF). If the last kept unit is one, the
  // cut moves back by one so the pair is not split.
  if (cut > 0 && (output[cut - 1] & 0xFC00) == 0xD800) --cut;  // keep a surrogate pair whole
  // `rest` counts UTF-16 code units, not characters, and includes any unit moved back by the
  // surrogate check.
  const std::size_t rest = output.size() - cut;
  QString shown = ToQString(std::u16string_view(output).substr(0, cut));
  shown += QStringLiteral("\n\n... %1 more characters: Save as... and Copy take the whole output.")
               .arg(rest);
  output_->setReadOnly(true);
  output_->setPlainText(shown);
  // The untruncated text is kept so that Save as... and Copy use it instead of the shortened
  // field.
  whole_output_ = std::move(output);
}

// Returns the stored whole output when the field was truncated. Otherwise it takes the field's
// text and turns each \n or paragraph separator into CR LF, so "a\nb" becomes "a\r\nb".
std::u16string ExportDialog::OutputText() const {
  if (whole_output_) return *whole_output_;
  const QString text = output_->toPlainText();
  std::u16string out;
  // The extra 64 is slack for the added CR characters.
  out.reserve(static_cast<std::size_t>(text.size()) + 64);
  for (QChar c : text) {
    if (c == u'\n' || c == QChar::ParagraphSeparator) {
      out += u"\r\n";
    } else {
      out += static_cast<char16_t>(c.unicode());
    }
  }
  return out;
}

void ExportDialog::SaveAs() {
  // Its own file list and extension for this one use; the document's Open and Save dialogs
  // keep theirs.
  const bool html = settings_.options.tag_type == common::MarkupDialect::Html;
  Prompter::FileRequest request;
  request.save = true;
  request.filters = {
      html ? Prompter::NameFilter{QStringLiteral("HTML Files (*.HTM)"), QStringLiteral("*.htm *.HTM")}
           : Prompter::NameFilter{QStringLiteral("Text Files (*.TXT)"), QStringLiteral("*.txt *.TXT")},
      Prompter::NameFilter{QStringLiteral("All Files (*.*)"), QStringLiteral("*")}};
  // The filter and suffix follow the tag type: htm for HTML, txt for BBS and Brackets.
  request.default_suffix = html ? QStringLiteral("htm") : QStringLiteral("txt");
  // If the file prompt is cancelled, the function returns and exported_ stays as it was.
  if (!context_.prompter->ChooseFile(context_.placement_owner, request)) return;
  QString error;
  // If the write fails, the error is shown and exported_ is left unchanged.
  if (!WriteUtf16File(request.path, OutputText(), error)) {
    context_.prompter->Ask(this, error, Prompter::Buttons::Ok, Prompter::Icon::Error);
    return;
  }
  // exported_ is set only after a successful write.
  exported_ = true;
}

void ExportDialog::CopyToClipboard() {
  // Files keep CR LF; the clipboard takes the platform's own line ends.
  QApplication::clipboard()->setText(
      ToQString(OutputText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  // Set as soon as the text is handed to the clipboard.
  exported_ = true;
}

void ExportDialog::done(int result) {
  // The place is stored on every close, accepted or not, before the base class finishes the
  // dialog.
  common::qt::RememberPlace(this, context_.place);
  QDialog::done(result);
}

}  // namespace orvi
