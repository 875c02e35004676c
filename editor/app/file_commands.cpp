#include "editor/app/file_commands.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>

#include "common/file_io.h"
#include "editor/app/about_dialog.h"
#include "editor/app/dialog_places.h"
#include "editor/app/qt_text.h"
#include "editor/app/ruby_table.h"
#include "editor/app/select_encoding_dialog.h"
#include "editor/app/tag_type_dialog.h"
#include "editor/app/text_window.h"
#include "editor/app/window_host.h"
#include "editor/app/work_progress.h"
#include "editor/core/document.h"
#include "editor/core/export_generator.h"
#include "editor/core/markup_parser.h"
#include "editor/core/text_file.h"

namespace orvi {

namespace {

std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

FileCommands::FileCommands(WindowHost& host, DialogPlaces& places)
    : host_(host),
      document_(host.document()),
      prompter_(host.prompter()),
      places_(places),
      ansi_code_page_(common::AnsiCodePage()) {}

const QList<Prompter::NameFilter>& FileCommands::DocumentFilters() {
  static const QList<Prompter::NameFilter> filters = {
      {QStringLiteral("All Orvi Files"), QStringLiteral("*.txt *.htm")},
      {QStringLiteral("Text Files (*.TXT)"), QStringLiteral("*.txt")},
      {QStringLiteral("HTML Files (*.HTM)"), QStringLiteral("*.htm")},
      {QStringLiteral("All Files (*.*)"), QStringLiteral("*")},
  };
  return filters;
}

QUrl FileCommands::HomePageUrl() { return QUrl(QStringLiteral("https://orvi.example.org/")); }

// The manual installed beside the program, or the copy in the source tree when run from a
// build folder; the home page's copy when neither is there.
QUrl FileCommands::ManualUrl() {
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

bool FileCommands::OpenTextFile() {
  Prompter::FileRequest request;
  request.filters = DocumentFilters();
  request.filter_index = file_filter_index_;
  request.default_suffix = QStringLiteral("txt");
  request.folder = last_folder_;
  if (!prompter_->ChooseFile(host_.host_widget(), request)) return false;
  file_filter_index_ = request.filter_index;
  last_folder_ = QFileInfo(request.path).absolutePath();
  return OpenPath(request.path);
}

bool FileCommands::OpenPath(const QString& path) {
  std::string bytes;
  if (const common::ReadResult read = document_.ReadFile(LocalPath(path), bytes); !read.ok()) {
    std::string reason = common::ReadFailureReason(read);
    if (read.error == common::ReadError::Folder) reason = "it is a folder";
    if (read.error == common::ReadError::NotRegular) reason = "it is not a regular file";
    prompter_->Ask(host_.host_widget(),
                   QStringLiteral("Cannot open %1: %2.").arg(path, QString::fromStdString(reason)),
                   Prompter::Buttons::Ok, Prompter::Icon::Error);
    return false;
  }
  // The question comes first; what it clears goes only once the new text is in, so that a
  // cancelled opening leaves the document as it was.
  const bool asked = !document_.list().empty() || document_.modified();
  if (!ConfirmClear(false)) return false;
  const QString name = QFileInfo(path).fileName();
  const bool code_page = StorageOf(bytes) == TextStorage::CodePage;
  const DecodedText decoded = code_page ? DecodeCodePageText(bytes, SelectEncoding(name, bytes))
                                        : DecodeTextFile(bytes, 0);
  WorkProgress progress(host_.host_widget(), QStringLiteral("Opening..."));
  document_.MakeCurrent(nullptr);
  if (!host_.LoadText(ToQString(decoded.text), &progress)) return false;
  if (asked) {
    ClearAgreed();
    document_.history().Reset();  // the clearing is no step of the new text's history
  }
  host_.DropRawBytes();
  document_.set_path(FromQString(path));
  document_.set_path_holds_markup(false);
  document_.ForgetSaveChoices();
  document_.set_loaded_size(bytes.size());
  if (code_page) {
    document_.KeepRawBytes(std::move(bytes), FromQString(name));
    host_.action(Command::Encoding)->setEnabled(true);
  }
  document_.set_cut(decoded.cut);
  if (decoded.cut) {
    ReportCut(QStringLiteral("%1 holds a zero %2")
                  .arg(name, code_page ? QStringLiteral("byte") : QStringLiteral("character")));
  }
  host_.SwitchRubyModeOff();
  // Readings saved in brackets (or exported as tags) come back only through Import: say so.
  host_.SetStatusHint(HoldsReadingsInMarkup(decoded.text)
                          ? QStringLiteral("This text holds readings in markup: File > Import > "
                                           "From File... reads them.")
                          : QString());
  return true;
}

void FileCommands::ReportCut(const QString& what) {
  prompter_->Ask(host_.host_widget(), what + QStringLiteral("; the text was loaded only up to it."),
                 Prompter::Buttons::Ok, Prompter::Icon::Warning);
}

bool FileCommands::HoldsReadingsInMarkup(const std::u16string& text) {
  const common::MarkupDialect type = common::DetectTagType(text);
  RubyList found;
  if (type == common::MarkupDialect::Brackets) {
    ParseBrackets(text, found);
  } else {
    ParseTags(text, type, found);
  }
  return !found.empty();
}

common::CodePage FileCommands::SelectEncoding(const QString& file_name,
                                              const std::string& bytes) {
  const common::CodePage remembered = document_.remembered_code_page();
  const common::CodePage start = remembered != 0 ? remembered : ansi_code_page_;
  SelectEncodingDialog dialog(host_.host_widget(), start, ansi_code_page_, bytes, file_name,
                              places_.select_encoding);
  prompter_->RunDialog(dialog);
  document_.set_remembered_code_page(dialog.chosen());
  return dialog.chosen();
}

// Asks for the code page and puts the kept bytes, decoded afresh, into the text window.
void FileCommands::DecodeRawBytes(const QString& file_name) {
  const common::CodePage cp = SelectEncoding(file_name, document_.raw_bytes());
  const DecodedText decoded = DecodeCodePageText(document_.raw_bytes(), cp);
  host_.LoadText(ToQString(decoded.text));
  document_.set_cut(decoded.cut);
  if (decoded.cut) ReportCut(QStringLiteral("%1 holds a zero byte").arg(file_name));
}

void FileCommands::ChangeEncoding() {
  // Enabled exactly while the kept bytes are the text's source: outside Ruby Mode, before
  // any edit.
  if (!host_.action(Command::Encoding)->isEnabled()) return;
  DecodeRawBytes(ToQString(document_.raw_bytes_name()));
  host_.RefreshCaret();
}

// --- saving -----------------------------------------------------------------------------------

bool FileCommands::WriteDocument(const QString& path) {
  const common::SafeWriteResult result =
      document_.WriteFile(LocalPath(path), EncodeSavedText(SavedText()));
  if (!result.ok()) {
    last_write_error_ = QString::fromLocal8Bit(common::DescribeWriteFailure(result));
    return false;
  }
  last_write_error_.clear();
  return true;
}

std::u16string FileCommands::SavedText() const {
  return document_.save_form() == Document::SaveForm::TextWithReadings
             ? TextInBrackets()
             : host_.text_window()->WholeText();
}

std::u16string FileCommands::TextInBrackets() const {
  ExportOptions brackets;
  brackets.tag_type = common::MarkupDialect::Brackets;
  brackets.styles_enabled = false;
  return Generate(brackets, {}, {}, host_.text_window()->WholeText(), document_.list());
}

// Brackets read back give every annotation only when the text itself holds nothing that reads
// as brackets and every annotated run is one the brackets form can carry.
bool FileCommands::BracketsBringEverythingBack() const {
  const RubyList& list = document_.list();
  RubyList back;
  if (ParseBrackets(TextInBrackets(), back) != host_.text_window()->WholeText()) return false;
  if (back.total_count() != list.total_count()) return false;
  const std::vector<const RubyEntry*> ours = list.Entries();
  const std::vector<const RubyEntry*> theirs = back.Entries();
  for (std::size_t k = 0; k < ours.size(); ++k) {
    if (ours[k]->start != theirs[k]->start || ours[k]->end != theirs[k]->end ||
        ours[k]->reading != theirs[k]->reading) {
      return false;
    }
  }
  return true;
}

QString FileCommands::ReadingsPhrase() const {
  // Runs annotated without a reading yet are the user's work too.
  const int runs = document_.list().total_count();
  const bool all_read = document_.list().filled_count() == runs;
  if (runs == 1) {
    return all_read ? QStringLiteral("the reading of 1 run")
                    : QStringLiteral("the annotation of 1 run");
  }
  return (all_read ? QStringLiteral("the readings of %1 runs")
                   : QStringLiteral("the annotations of %1 runs"))
      .arg(runs);
}

QString FileCommands::ChooseButton(const QString& text, const QStringList& buttons,
                                   Prompter::Icon icon) {
  const int index = prompter_->Choose(host_.host_widget(), text, buttons, icon);
  // Anything but a button counts as the way out, the last one.
  return index >= 0 && index < buttons.size() ? buttons[index] : buttons.back();
}

bool FileCommands::ChooseSaveForm() {
  const bool saves_readings = document_.save_form() == Document::SaveForm::TextWithReadings;
  const bool brackets_ok =
      (document_.ReadingsAtStake() || saves_readings) && BracketsBringEverythingBack();
  if (saves_readings) {
    if (brackets_ok || document_.list().empty()) return true;
    // Annotations made since then would not come back from brackets: ask afresh.
    document_.set_save_form(Document::SaveForm::Text);
    document_.set_text_only_chosen(false);
  }
  if (!document_.ReadingsAtStake() || document_.text_only_chosen()) return true;
  const QString save_with = QStringLiteral("Save With Readings");
  const QString export_them = QStringLiteral("Export...");
  const QString text_only = QStringLiteral("Save Text Only");
  QString question = QStringLiteral("Save writes the text only: no file holds %1 yet.\n")
                         .arg(ReadingsPhrase());
  QStringList buttons;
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
    document_.set_save_form(Document::SaveForm::TextWithReadings);
    return true;
  }
  if (choice == text_only) {
    document_.set_text_only_chosen(true);
    return true;
  }
  if (choice == export_them) host_.Dispatch(Command::Export);
  return false;
}

QString FileCommands::ProposedSaveName() const {
  if (document_.path().empty()) return QStringLiteral("Untitled.txt");
  const QFileInfo file(ToQString(document_.path()));
  // An imported file's markup is not replaced by the plain text: its name with .txt instead.
  if (document_.path_holds_markup()) {
    return file.dir().filePath(file.completeBaseName() + QStringLiteral(".txt"));
  }
  return file.absoluteFilePath();
}

void FileCommands::SaveDocument(bool choose_path) {
  if (!ChooseSaveForm()) return;
  // A new text, and an imported file's markup, are never replaced unasked: a name first.
  bool ask_path = choose_path || document_.path().empty() || document_.path_holds_markup();
  const QString path = ToQString(document_.path());
  if (!ask_path && document_.cut()) {
    const QString save_as = QStringLiteral("Save As...");
    const QString replace = QStringLiteral("Replace File");
    const QStringList buttons = {save_as, replace, QStringLiteral("Cancel")};
    const QString question =
        QStringLiteral("%1 was read only up to a zero character. The file holds %2 bytes; "
                       "saving over it would leave the %3 bytes of the text shown, and "
                       "everything after that zero character would be lost.\n\n%4 keeps the "
                       "file and saves the text under another name.")
            .arg(QFileInfo(path).fileName())
            .arg(document_.loaded_size())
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
    request.path = ProposedSaveName();
    request.default_suffix = QStringLiteral("txt");
    request.folder = last_folder_;
    if (!prompter_->ChooseFile(host_.host_widget(), request)) return;
    file_filter_index_ = request.filter_index;
    last_folder_ = QFileInfo(request.path).absolutePath();
    document_.set_path(FromQString(request.path));
    document_.set_path_holds_markup(false);
    document_.set_cut(false);
  }
  if (!WriteDocument(ToQString(document_.path()))) {
    prompter_->Ask(host_.host_widget(), QStringLiteral("Could not save file.\n") + last_write_error_,
                   Prompter::Buttons::Ok, Prompter::Icon::Error);
    return;
  }
  document_.set_cut(false);  // the file holds the whole text now
  if (document_.save_form() == Document::SaveForm::TextWithReadings) {
    document_.set_annotations_unexported(false);
  }
}

// --- imports ----------------------------------------------------------------------------------

void FileCommands::ImportFromFile() {
  if (!OpenTextFile()) return;
  const std::u16string before = host_.text_window()->WholeText();
  CommonImport();
  document_.set_path_holds_markup(host_.text_window()->WholeText() != before);
}

void FileCommands::ImportFromClipboard() {
  if (!ConfirmClear()) return;
  // The clipboard's text is no file's: Save asks where to write it.
  document_.set_path({});
  document_.set_path_holds_markup(false);
  document_.ForgetSaveChoices();
  host_.SetStatusHint(QString());
  host_.LoadText(QString());
  const QMimeData* data = QApplication::clipboard()->mimeData();
  if (data != nullptr && data->hasText()) {
    host_.LoadText(data->text());
    document_.set_remembered_code_page(0);
    host_.DropRawBytes();
    host_.SwitchRubyModeOff();
  }
  CommonImport();
}

void FileCommands::CommonImport() {
  host_.Dispatch(Command::VerifyEnd);  // the whole text and every entry are replaced
  host_.SetStatusHint(QString());
  const std::u16string text = host_.text_window()->WholeText();
  tag_type_ = common::DetectTagType(text);
  if (!auto_detect_) {
    TagTypeDialog dialog(host_.host_widget(), tag_type_, places_.tag_type);
    prompter_->RunDialog(dialog);
    tag_type_ = dialog.type();
  }
  document_.ClearEntries();
  RubyList& list = document_.list();
  // The table takes the parsed entries' rows at once, not one selected row after another.
  RubyTable* table = host_.table();
  if (table) table->BeginBatch();
  if (tag_type_ == common::MarkupDialect::Brackets) {
    host_.LoadText(ToQString(ParseBrackets(text, list)));
    host_.RefreshMarks();
  } else if (std::optional<std::u16string> plain = ParseTags(text, tag_type_, list)) {
    host_.LoadText(ToQString(*plain));
    host_.RefreshMarks();
  }
  if (table) table->EndBatch();
  // Annotations just read from markup are not the user's unsaved work.
  document_.set_annotations_unexported(false);
  host_.SwitchRubyModeOn();
  // The whole import is one step: undoing it leaves the imported text without annotations.
  document_.history().ResetToPresentEntries();
}

// --- clearing and closing ---------------------------------------------------------------------

bool FileCommands::ConfirmClear(bool clear_now) {
  if (document_.list().empty() && !document_.modified()) return true;
  const Prompter::Answer answer = prompter_->Ask(
      host_.host_widget(),
      QStringLiteral("This will clear current text(including all rubies), proceed?"),
      Prompter::Buttons::OkCancel, Prompter::Icon::Question);
  if (answer != Prompter::Answer::Ok) return false;
  if (clear_now) ClearAgreed();
  return true;
}

void FileCommands::ClearAgreed() {
  if (!document_.list().empty()) document_.ClearEntries();
  document_.set_annotations_unexported(false);  // the user agreed to let them go
}

bool FileCommands::ReadyToExit() {
  const QString question = QStringLiteral("Do you want to save the changes?");
  const bool readings = document_.ReadingsAtStake();
  const bool modified = document_.modified();
  if (!modified && !readings) return true;
  if (!readings) {
    // Only the text would be lost. Yes saves and stays open: the user chooses Exit again to
    // leave.
    const Prompter::Answer answer = prompter_->Ask(
        host_.host_widget(), question, Prompter::Buttons::YesNoCancel, Prompter::Icon::Question);
    if (answer == Prompter::Answer::Yes) host_.Dispatch(Command::Save);
    return answer == Prompter::Answer::No;
  }
  // Readings that no file holds would be lost, with the text's changes or without them: the
  // question names what goes, and each button says what it keeps. Every choice that keeps
  // something stays open, as Yes does above.
  const QString save_with = QStringLiteral("Save With Readings");
  const QString export_them = QStringLiteral("Export...");
  const QString text_only = QStringLiteral("Save Text Only");
  const QString leave = QStringLiteral("Don't Save");
  const bool brackets_ok = BracketsBringEverythingBack();
  QString text = question + QStringLiteral("\n\n");
  text += modified ? QStringLiteral("The changes to the text are not saved, and no file holds "
                                    "%1: both would be lost.")
                         .arg(ReadingsPhrase())
                   : QStringLiteral("No file holds %1, which would be lost.")
                         .arg(ReadingsPhrase());
  QStringList buttons;
  if (brackets_ok) buttons << save_with;
  buttons << export_them;
  if (modified) buttons << text_only;
  buttons << leave << QStringLiteral("Cancel");
  const QString choice = ChooseButton(text, buttons, Prompter::Icon::Question);
  if (choice == save_with) {
    document_.set_save_form(Document::SaveForm::TextWithReadings);
    host_.Dispatch(Command::Save);
  } else if (choice == text_only) {
    // Asked and answered here: Save does not ask about the readings again.
    document_.set_text_only_chosen(true);
    host_.Dispatch(Command::Save);
  } else if (choice == export_them) {
    host_.Dispatch(Command::Export);
  }
  return choice == leave;
}

void FileCommands::ShowAbout() {
  AboutDialog dialog(host_.host_widget(), places_.about,
                     [this] { prompter_->OpenUrl(HomePageUrl()); });
  prompter_->RunDialog(dialog);
}

}  // namespace orvi
