// The main window's file commands: Open, the Select Encoding dialog and Format > Encoding...,
// Save and Save As, the imports, About and the manual, the command line and dropped files.
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>

#include "common/file_io.h"
#include "common/tag_type.h"
#include "editor/app/about_dialog.h"
#include "editor/app/main_window.h"
#include "editor/app/qt_text.h"
#include "editor/app/ruby_table.h"
#include "editor/app/select_encoding_dialog.h"
#include "editor/app/tag_type_dialog.h"
#include "editor/core/export_generator.h"
#include "editor/core/markup_parser.h"
#include "editor/core/text_file.h"

namespace orvi {

namespace {

// Converts to the local 8-bit file name encoding that the common file functions take as
// std::string.
std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

const QList<Prompter::NameFilter>& MainWindow::DocumentFilters() {
  // Built once. `file_filter_index_` refers to a position in this list, so the order of entries
  // matters.
  static const QList<Prompter::NameFilter> filters = {
      {QStringLiteral("All Orvi Files"), QStringLiteral("*.txt *.htm")},
      {QStringLiteral("Text Files (*.TXT)"), QStringLiteral("*.txt")},
      {QStringLiteral("HTML Files (*.HTM)"), QStringLiteral("*.htm")},
      {QStringLiteral("All Files (*.*)"), QStringLiteral("*")},
  };
  return filters;
}

QUrl MainWindow::HomePageUrl() { return QUrl(QStringLiteral("https://orvi.example.org/")); }

// The manual installed beside the program, or the copy in the source tree when run from a
// build folder; the home page's copy when neither is there.
QUrl MainWindow::ManualUrl() {
  // The candidates are tried in order, so an installed manual wins over the one beside the
  // program, which wins over the source tree's copy.
  const QString app_dir = QCoreApplication::applicationDirPath();
  const QStringList candidates = {
      app_dir + QStringLiteral("/../share/orvi/manual/orvi.html"),
      app_dir + QStringLiteral("/manual/orvi.html"),
#ifdef ORVI_SOURCE_MANUAL
      QStringLiteral(ORVI_SOURCE_MANUAL),
#endif
  };
  for (const QString& path : candidates) {
    if (QFileInfo(path).isFile()) {
      // The canonical path resolves the "/../" of the first candidate before it becomes a file
      // URL.
      return QUrl::fromLocalFile(QFileInfo(path).canonicalFilePath());
    }
  }
  return QUrl(QStringLiteral("https://orvi.example.org/manual/orvi.html"));
}

// --- opening ----------------------------------------------------------------------------------

bool MainWindow::OpenTextFile() {
  Prompter::FileRequest request;
  request.filters = DocumentFilters();
  // The filter last used in either Open or Save is offered again, and the user's choice is kept
  // for next time.
  request.filter_index = file_filter_index_;
  request.default_suffix = QStringLiteral("txt");
  if (!prompter_->ChooseFile(this, request)) return false;
  file_filter_index_ = request.filter_index;
  return OpenPath(request.path);
}

void MainWindow::OpenFromArguments(const QStringList& arguments) {
  // Taken whole, blanks included; kept absolute so that Save finds the file from anywhere.
  if (arguments.size() >= 2 && !arguments[1].isEmpty()) {
    // arguments[0] is the program itself; any arguments after the first are ignored.
    OpenPath(QFileInfo(arguments[1]).absoluteFilePath());
  }
}

bool MainWindow::OpenPath(const QString& path) {
  std::string bytes;
  // The file is read before ConfirmClear, so a file that cannot be read leaves the current text
  // and annotations untouched.
  if (const common::ReadResult read = common::ReadWholeFile(LocalPath(path), bytes); !read.ok()) {
    std::string reason = common::ReadFailureReason(read);
    // These two errors get their own wording in place of the general reason.
    if (read.error == common::ReadError::Folder) reason = "it is a folder";
    if (read.error == common::ReadError::NotRegular) reason = "it is not a regular file";
    prompter_->Ask(this,
                   QStringLiteral("Cannot open %1: %2.").arg(path, QString::fromStdString(reason)),
                   Prompter::Buttons::Ok, Prompter::Icon::Error);
    return false;
  }
  // Only after the user agrees to lose the current work is any state replaced.
  if (!ConfirmClear()) return false;
  DropRawBytes();
  document_path_ = path;
  document_path_holds_markup_ = false;
  ForgetSaveChoices();
  // The byte count is kept for SaveDocument's warning when the text was cut at a zero character.
  loaded_file_size_ = bytes.size();
  const QString name = QFileInfo(path).fileName();
  const TextStorage storage = StorageOf(bytes);
  // Code-page text keeps its raw bytes so that Format > Encoding... can decode them again with
  // another code page.
  if (storage == TextStorage::CodePage) {
    raw_bytes_ = std::move(bytes);
    raw_bytes_name_ = name;
    DecodeRawBytes(name);
    action(Command::Encoding)->setEnabled(true);
  } else {
    // Text that is not in a code page is decoded directly; no bytes are kept, and Encoding is not
    // enabled in this branch.
    const DecodedText decoded = DecodeTextFile(bytes, 0);
    LoadText(ToQString(decoded.text));
    document_cut_ = decoded.cut;
    if (decoded.cut) {
      prompter_->Ask(this,
                     QStringLiteral("%1 holds a zero character; the text was loaded only up "
                                    "to it.").arg(name),
                     Prompter::Buttons::Ok, Prompter::Icon::Warning);
    }
  }
  SwitchRubyModeOff();
  // The old highlight's positions refer to the replaced text, so they are dropped.
  highlight_start_ = highlight_end_ = -1;
  // Readings saved in brackets (or exported as tags) come back only through Import: say so.
  SetStatusHint(HoldsReadingsInMarkup(text_->WholeText())
                    ? QStringLiteral("This text holds readings in markup: File > Import > From "
                                     "File... reads them.")
                    : QString());
  return true;
}

bool MainWindow::HoldsReadingsInMarkup(const std::u16string& text) {
  const common::MarkupDialect type = common::DetectTagType(text);
  // A throwaway list: only whether parsing finds any entry matters, and the plain text the parsers
  // return is discarded.
  RubyList found;
  if (type == common::MarkupDialect::Brackets) {
    ParseBrackets(text, found);
  } else {
    ParseTags(text, type, found);
  }
  return !found.empty();
}

common::CodePage MainWindow::SelectEncoding(const QString& file_name) {
  // The dialog starts at the code page chosen last in this run, or at the start-up ANSI code page
  // when none was chosen.
  const common::CodePage start =
      remembered_code_page_ != 0 ? remembered_code_page_ : ansi_code_page_;
  SelectEncodingDialog dialog(this, start, ansi_code_page_, raw_bytes_, file_name,
                              places_.select_encoding);
  prompter_->RunDialog(dialog);
  // Whatever the dialog reports is remembered as the start for the next file.
  remembered_code_page_ = dialog.chosen();
  return remembered_code_page_;
}

// Asks for the code page and puts the kept bytes, decoded afresh, into the text window.
void MainWindow::DecodeRawBytes(const QString& file_name) {
  const common::CodePage cp = SelectEncoding(file_name);
  // The kept bytes are decoded again from scratch, so repeated changes of code page never stack.
  const DecodedText decoded = DecodeCodePageText(raw_bytes_, cp);
  LoadText(ToQString(decoded.text));
  document_cut_ = decoded.cut;
  if (decoded.cut) {
    prompter_->Ask(this,
                   QStringLiteral("%1 holds a zero byte; the text was loaded only up to it.")
                       .arg(file_name),
                   Prompter::Buttons::Ok, Prompter::Icon::Warning);
  }
}

void MainWindow::ChangeEncoding() {
  // Enabled exactly while the kept bytes are the text's source: outside Ruby Mode, before
  // any edit.
  if (!action(Command::Encoding)->isEnabled()) return;
  DecodeRawBytes(raw_bytes_name_);
  // The text was replaced, so the caret's display is brought up to date.
  RefreshCaret();
}

// --- saving -----------------------------------------------------------------------------------

bool MainWindow::WriteDocument(const QString& path) {
  // The same SavedText that the cut warning measured is encoded here, so the byte counts agree.
  const std::string bytes = EncodeSavedText(SavedText());
  const common::SafeWriteResult result = common::WriteFileReplacing(LocalPath(path), bytes);
  if (!result.ok()) {
    // The reason is kept for SaveDocument's error message. The modified flag is left set, so the
    // work still counts as unsaved.
    last_write_error_ = QString::fromLocal8Bit(common::DescribeWriteFailure(result));
    return false;
  }
  last_write_error_.clear();
  modified_ = false;
  return true;
}

// The text as Save writes it.
std::u16string MainWindow::SavedText() const {
  return save_form_ == SaveForm::TextWithReadings ? TextInBrackets() : text_->WholeText();
}

std::u16string MainWindow::TextInBrackets() const {
  ExportOptions brackets;
  brackets.tag_type = common::MarkupDialect::Brackets;
  brackets.styles_enabled = false;
  // No styles and empty style settings, so only the bracket form of each reading is produced.
  return Generate(brackets, {}, {}, text_->WholeText(), list_);
}

// Brackets read back give every annotation only when the text itself holds nothing that reads
// as brackets and every annotated run is one the brackets form can carry.
bool MainWindow::BracketsBringEverythingBack() const {
  RubyList back;
  // A round trip: if parsing the bracket form does not give back exactly today's text, something
  // in the text itself would be read as brackets.
  if (ParseBrackets(TextInBrackets(), back) != text_->WholeText()) return false;
  if (back.total_count() != list_.total_count()) return false;
  const std::vector<const RubyEntry*> ours = list_.Entries();
  const std::vector<const RubyEntry*> theirs = back.Entries();
  // Counts are equal at this point, so both vectors have the same length. The check relies on both
  // lists giving their entries in the same order.
  for (std::size_t k = 0; k < ours.size(); ++k) {
    if (ours[k]->start != theirs[k]->start || ours[k]->end != theirs[k]->end ||
        ours[k]->reading != theirs[k]->reading) {
      return false;
    }
  }
  return true;
}

QString MainWindow::ReadingsPhrase() const {
  // Runs annotated without a reading yet are the user's work too.
  const int runs = list_.total_count();
  // For example, 3 runs with 2 filled gives "the annotations of 3 runs"; with all 3 filled it
  // gives "the readings of 3 runs".
  const bool all_read = list_.filled_count() == runs;
  if (runs == 1) {
    return all_read ? QStringLiteral("the reading of 1 run")
                    : QStringLiteral("the annotation of 1 run");
  }
  return (all_read ? QStringLiteral("the readings of %1 runs")
                   : QStringLiteral("the annotations of %1 runs"))
      .arg(runs);
}

void MainWindow::ForgetSaveChoices() {
  // These choices belong to one text and are reset whenever another text is loaded.
  save_form_ = SaveForm::Text;
  text_only_chosen_ = false;
  document_cut_ = false;
}

bool MainWindow::ChooseSaveForm() {
  // Thanks to the && short-circuit, the costly round trip runs only when readings are at stake or
  // are already being saved.
  const bool brackets_ok =
      (ReadingsAtStake() || saves_readings()) && BracketsBringEverythingBack();
  if (saves_readings()) {
    // An empty list has nothing to lose, so saving with readings goes on without asking.
    if (brackets_ok || list_.empty()) return true;
    // Annotations made since then would not come back from brackets: ask afresh.
    save_form_ = SaveForm::Text;
    text_only_chosen_ = false;
  }
  // Once Save Text Only has been chosen, it holds for this text until ForgetSaveChoices.
  if (!ReadingsAtStake() || text_only_chosen_) return true;
  const QString save_with = QStringLiteral("Save With Readings");
  const QString export_them = QStringLiteral("Export...");
  const QString text_only = QStringLiteral("Save Text Only");
  QString question = QStringLiteral("Save writes the text only: no file holds %1 yet.\n")
                         .arg(ReadingsPhrase());
  QStringList buttons;
  // Save With Readings is offered only when the round trip proves that nothing would be lost.
  if (brackets_ok) {
    question += QStringLiteral("\n%1: the text with its readings in brackets, 日本(にほん), "
                               "which File > Import reads back.")
                    .arg(save_with);
    buttons << save_with;
  } else {
    question += QStringLiteral("\nBrackets would not bring them all back here: the text itself "
                               "holds brackets after kanji, or a run that is not kanji is "
                               "annotated.");
  }
  question += QStringLiteral("\n%1: text and readings in an export file (HTML, BBS tags or "
                             "brackets); nothing is saved now.\n%2: the text alone; Orvi does "
                             "not ask again for this text.")
                  .arg(export_them, text_only);
  buttons << export_them << text_only << QStringLiteral("Cancel");
  const QString choice = ChooseButton(question, buttons, Prompter::Icon::Question);
  if (choice == save_with) {
    save_form_ = SaveForm::TextWithReadings;
    return true;
  }
  if (choice == text_only) {
    text_only_chosen_ = true;
    return true;
  }
  if (choice == export_them) OpenExportDialog();
  // Export, Cancel or a closed prompt all stop the save; Export opens its dialog instead.
  return false;
}

void MainWindow::Save() { SaveDocument(false); }

void MainWindow::SaveAs() { SaveDocument(true); }

void MainWindow::SaveDocument(bool choose_path) {
  if (!ChooseSaveForm()) return;
  // A new text, and an imported file's markup, are never replaced unasked: a name first.
  bool ask_path = choose_path || document_path_.isEmpty() || document_path_holds_markup_;
  // The warning is shown only when writing over the file the cut text came from; saving to a new
  // path loses nothing.
  if (!ask_path && document_cut_) {
    const QString save_as = QStringLiteral("Save As...");
    const QString replace = QStringLiteral("Replace File");
    const QStringList buttons = {save_as, replace, QStringLiteral("Cancel")};
    const QString question =
        QStringLiteral("%1 was read only up to a zero character. The file holds %2 bytes; "
                       "saving over it would leave the %3 bytes of the text shown, and "
                       "everything after that zero character would be lost.\n\n%4 keeps the "
                       "file and saves the text under another name.")
            .arg(QFileInfo(document_path_).fileName())
            .arg(loaded_file_size_)
            .arg(EncodeSavedText(SavedText()).size())
            .arg(save_as);
    const QString choice = ChooseButton(question, buttons, Prompter::Icon::Warning);
    if (choice == save_as) {
      ask_path = true;
    } else if (choice != replace) {
      return;
    }
  }
  if (ask_path) {
    Prompter::FileRequest request;
    request.save = true;
    request.filters = DocumentFilters();
    request.filter_index = file_filter_index_;
    request.path = document_path_;
    request.default_suffix = QStringLiteral("txt");
    if (!prompter_->ChooseFile(this, request)) return;
    file_filter_index_ = request.filter_index;
    document_path_ = request.path;
    document_path_holds_markup_ = false;
    // The new file is not the one that was read only in part, and it holds no markup to protect.
    document_cut_ = false;
  }
  if (!WriteDocument(document_path_)) {
    prompter_->Ask(this, QStringLiteral("Could not save file.\n") + last_write_error_,
                   Prompter::Buttons::Ok, Prompter::Icon::Error);
    return;
  }
  document_cut_ = false;  // the file holds the whole text now
  // The readings now live in the saved file, so they no longer count as unexported work.
  if (saves_readings()) annotations_unexported_ = false;
}

// --- imports ----------------------------------------------------------------------------------

void MainWindow::ImportFromFile() {
  // OpenTextFile loads the file as plain text first; CommonImport then parses the markup out of
  // it.
  if (!OpenTextFile()) return;
  const std::u16string before = text_->WholeText();
  CommonImport();
  // If parsing changed the text, the file holds markup, and the next Save asks for a name instead
  // of writing plain text over it.
  document_path_holds_markup_ = text_->WholeText() != before;
}

void MainWindow::ImportFromClipboard() {
  if (!ConfirmClear()) return;
  // The clipboard's text is no file's: Save asks where to write it.
  document_path_.clear();
  document_path_holds_markup_ = false;
  ForgetSaveChoices();
  SetStatusHint(QString());
  // The window is emptied first, so a clipboard without text is imported as an empty text.
  LoadText(QString());
  const QMimeData* data = QApplication::clipboard()->mimeData();
  if (data != nullptr && data->hasText()) {
    LoadText(data->text());
    // The text did not come from bytes, so no code page or kept bytes apply to it.
    remembered_code_page_ = 0;
    DropRawBytes();
    SwitchRubyModeOff();
  }
  CommonImport();
}

void MainWindow::CommonImport() {
  EndVerify();  // the whole text and every entry are replaced
  SetStatusHint(QString());
  const std::u16string text = text_->WholeText();
  // The detected dialect is used directly with auto-detect on, or as the dialog's starting choice
  // with it off.
  tag_type_ = common::DetectTagType(text);
  if (!auto_detect_) {
    TagTypeDialog dialog(this, tag_type_, places_.tag_type);
    prompter_->RunDialog(dialog);
    tag_type_ = dialog.type();
  }
  // The list and the table are emptied before parsing, so that the parsers fill them from scratch.
  list_.Clear();
  table_->RemoveAllRows();
  if (tag_type_ == common::MarkupDialect::Brackets) {
    LoadText(ToQString(ParseBrackets(text, list_)));
    RefreshMarks();
  } else if (std::optional<std::u16string> plain = ParseTags(text, tag_type_, list_)) {
    LoadText(ToQString(*plain));
    RefreshMarks();
  }
  // Annotations just read from markup are not the user's unsaved work.
  annotations_unexported_ = false;
  SwitchRubyModeOn();
  // The whole import is one step: undoing it leaves the imported text without annotations.
  history_.ResetToPresentEntries();
}

// --- About, the manual, dropped files ---------------------------------------------------------

void MainWindow::ShowAbout() {
  // The dialog receives only a callback; the prompter opens the home page when the banner is
  // clicked.
  AboutDialog dialog(this, places_.about, [this] { prompter_->OpenUrl(HomePageUrl()); });
  prompter_->RunDialog(dialog);
}

bool MainWindow::IsFileDrop(QEvent* event) const {
  // The cast is valid for drag-enter events too, since QDragEnterEvent derives from QDropEvent.
  const QMimeData* data = static_cast<QDropEvent*>(event)->mimeData();
  if (data == nullptr || !data->hasUrls()) return false;
  const QList<QUrl> urls = data->urls();
  // Only the first URL decides; the drop is accepted when it is a local file.
  return !urls.isEmpty() && urls.first().isLocalFile();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (IsFileDrop(event)) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  if (!IsFileDrop(event)) return;
  event->acceptProposedAction();
  // Only the first dropped file is opened; OpenPath reports any read failure itself.
  OpenPath(event->mimeData()->urls().first().toLocalFile());
}

}  // namespace orvi
