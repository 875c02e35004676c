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
#include "editor/core/markup_parser.h"
#include "editor/core/text_file.h"

namespace orvi {

namespace {

std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

const QList<Prompter::NameFilter>& MainWindow::DocumentFilters() {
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
      return QUrl::fromLocalFile(QFileInfo(path).canonicalFilePath());
    }
  }
  return QUrl(QStringLiteral("https://orvi.example.org/manual/orvi.html"));
}

// --- opening ----------------------------------------------------------------------------------

bool MainWindow::OpenTextFile() {
  Prompter::FileRequest request;
  request.filters = DocumentFilters();
  request.filter_index = file_filter_index_;
  request.default_suffix = QStringLiteral("txt");
  if (!prompter_->ChooseFile(this, request)) return false;
  file_filter_index_ = request.filter_index;
  return OpenPath(request.path);
}

void MainWindow::OpenFromArguments(const QStringList& arguments) {
  // Taken whole, blanks included; kept absolute so that Save finds the file from anywhere.
  if (arguments.size() >= 2 && !arguments[1].isEmpty()) {
    OpenPath(QFileInfo(arguments[1]).absoluteFilePath());
  }
}

bool MainWindow::OpenPath(const QString& path) {
  std::string bytes;
  if (const common::ReadResult read = common::ReadWholeFile(LocalPath(path), bytes); !read.ok()) {
    std::string reason = common::ReadFailureReason(read);
    if (read.error == common::ReadError::Folder) reason = "it is a folder";
    if (read.error == common::ReadError::NotRegular) reason = "it is not a regular file";
    prompter_->Ask(this,
                   QStringLiteral("Cannot open %1: %2.").arg(path, QString::fromStdString(reason)),
                   Prompter::Buttons::Ok, Prompter::Icon::Error);
    return false;
  }
  if (!ConfirmClear()) return false;
  DropRawBytes();
  document_path_ = path;
  document_path_holds_markup_ = false;
  const QString name = QFileInfo(path).fileName();
  const TextStorage storage = StorageOf(bytes);
  if (storage == TextStorage::CodePage) {
    raw_bytes_ = std::move(bytes);
    raw_bytes_name_ = name;
    DecodeRawBytes(name);
    action(Command::Encoding)->setEnabled(true);
  } else {
    const DecodedText decoded = DecodeTextFile(bytes, 0);
    LoadText(ToQString(decoded.text));
    if (decoded.cut) {
      prompter_->Ask(this,
                     QStringLiteral("%1 holds a zero character; the text was loaded only up "
                                    "to it.").arg(name),
                     Prompter::Buttons::Ok, Prompter::Icon::Warning);
    }
  }
  SwitchRubyModeOff();
  highlight_start_ = highlight_end_ = -1;
  return true;
}

common::CodePage MainWindow::SelectEncoding(const QString& file_name) {
  const common::CodePage start =
      remembered_code_page_ != 0 ? remembered_code_page_ : ansi_code_page_;
  SelectEncodingDialog dialog(this, start, ansi_code_page_, raw_bytes_, file_name,
                              places_.select_encoding);
  prompter_->RunDialog(dialog);
  remembered_code_page_ = dialog.chosen();
  return remembered_code_page_;
}

// Asks for the code page and puts the kept bytes, decoded afresh, into the text window.
void MainWindow::DecodeRawBytes(const QString& file_name) {
  const common::CodePage cp = SelectEncoding(file_name);
  const DecodedText decoded = DecodeCodePageText(raw_bytes_, cp);
  LoadText(ToQString(decoded.text));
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
  RefreshCaret();
}

// --- saving -----------------------------------------------------------------------------------

bool MainWindow::WriteDocument(const QString& path) {
  const std::string bytes = EncodeSavedText(text_->WholeText());
  const common::SafeWriteResult result = common::WriteFileReplacing(LocalPath(path), bytes);
  if (!result.ok()) {
    last_write_error_ = QString::fromLocal8Bit(common::DescribeWriteFailure(result));
    return false;
  }
  last_write_error_.clear();
  modified_ = false;
  return true;
}

void MainWindow::Save() {
  if (document_path_.isEmpty() || document_path_holds_markup_) {
    SaveAs();
    return;
  }
  if (!WriteDocument(document_path_)) {
    prompter_->Ask(this, QStringLiteral("Could not save file.\n") + last_write_error_,
                   Prompter::Buttons::Ok, Prompter::Icon::Error);
  }
}

void MainWindow::SaveAs() {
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
  if (!WriteDocument(document_path_)) {
    prompter_->Ask(this, QStringLiteral("Could not save file.\n") + last_write_error_,
                   Prompter::Buttons::Ok, Prompter::Icon::Error);
  }
}

// --- imports ----------------------------------------------------------------------------------

void MainWindow::ImportFromFile() {
  if (!OpenTextFile()) return;
  const std::u16string before = text_->WholeText();
  CommonImport();
  document_path_holds_markup_ = text_->WholeText() != before;
}

void MainWindow::ImportFromClipboard() {
  if (!ConfirmClear()) return;
  LoadText(QString());
  const QMimeData* data = QApplication::clipboard()->mimeData();
  if (data != nullptr && data->hasText()) {
    LoadText(data->text());
    remembered_code_page_ = 0;
    DropRawBytes();
    SwitchRubyModeOff();
  }
  CommonImport();
}

void MainWindow::CommonImport() {
  EndVerify();  // the whole text and every entry are replaced
  const std::u16string text = text_->WholeText();
  tag_type_ = static_cast<int>(common::ToEditorTagType(common::DetectTagType(text)));
  if (!auto_detect_) {
    TagTypeDialog dialog(this, tag_type_, places_.tag_type);
    prompter_->RunDialog(dialog);
    tag_type_ = dialog.type();
  }
  list_.Clear();
  table_->RemoveAllRows();
  if (tag_type_ == static_cast<int>(common::EditorTagType::Brackets)) {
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
  AboutDialog dialog(this, places_.about, [this] { prompter_->OpenUrl(HomePageUrl()); });
  prompter_->RunDialog(dialog);
}

bool MainWindow::IsFileDrop(QEvent* event) const {
  const QMimeData* data = static_cast<QDropEvent*>(event)->mimeData();
  if (data == nullptr || !data->hasUrls()) return false;
  const QList<QUrl> urls = data->urls();
  return !urls.isEmpty() && urls.first().isLocalFile();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (IsFileDrop(event)) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  if (!IsFileDrop(event)) return;
  event->acceptProposedAction();
  OpenPath(event->mimeData()->urls().first().toLocalFile());
}

}  // namespace orvi
