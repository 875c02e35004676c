/*
 * Implements the editor's main window: it builds the text window, Ruby Table, status bar and, on
 * demand, the Verify pane inside one client area, and makes the annotation marks, the table and
 * the window itself observers of the document. Every menu item and key goes through Dispatch,
 * which runs Carry inside one undo step of the document's history and then refreshes the title.
 * Ruby Mode switches the menu states, the text window's input and the undo source between the
 * typing's history and the document's. Settings are read by RestoreSettings and written on close
 * only after it has run.
 */
#include "editor/app/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenuBar>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>

#include "common/qt/version_history_dialog.h"
#include "editor/app/annotation_marks.h"
#include "editor/app/editor_menus.h"
#include "editor/app/export_dialog.h"
#include "editor/app/external_editor.h"
#include "editor/app/file_commands.h"
#include "editor/app/qt_text.h"
#include "editor/app/reading_room.h"
#include "editor/app/recent_files_menu.h"
#include "editor/app/ruby_table.h"
#include "editor/app/search_commands.h"
#include "editor/app/status_bar.h"
#include "editor/app/text_window.h"
#include "editor/app/user_readings_commands.h"
#include "editor/app/verify_pane.h"
#include "editor/app/version_history.h"

// Resources compiled into a static library are registered by hand.
static void InitOrviResources() { Q_INIT_RESOURCE(orvi); }

namespace orvi {

// Q_INIT_RESOURCE cannot be used inside a namespace, so the namespaced entry point calls the
// file-level helper.
void InitResources() { InitOrviResources(); }

// Builds "Orvi - vexa" and replaces the character at index 5, the hyphen, with U+2606; the result
// is the window's caption and the message boxes' caption.
QString MainWindow::Title() {
  QString title = QStringLiteral("Orvi - vexa");
  title[5] = QChar(0x2606);
  return title;
}

// Order matters: BuildMenus must run before the controller is made, since the controller takes the
// text and list pop-up menus, and before SwitchRubyModeOff, which looks up actions by command.
MainWindow::MainWindow(Prompter* prompter, CandidateProvider* candidates, QWidget* parent)
    : QMainWindow(parent), prompter_(prompter), candidates_(candidates) {
  InitResources();
  setWindowTitle(Title());
  setAcceptDrops(true);  // a file dropped anywhere on the window is opened
  // The lambda reads the pane pointers each time the area arranges itself, so it sees the status
  // bar and Verify pane as they are created and deleted later; at this point they are still null.
  client_ = new ClientArea(this, [this] {
    return ClientArea::Panes{text_, table_, table_shown_, verify_, status_};
  });
  setCentralWidget(client_);
  text_ = new TextWindow(client_);
  room_ = new ReadingRoom(this, *text_);
  table_ = new RubyTable(client_);
  table_->hide();
  // The table shows the document's own list.
  table_->set_list(&document_.list());

  BuildMenus();
  // The views follow the document: the text window's marks, the table, then the status bar.
  marks_ = std::make_unique<AnnotationMarks>(*text_, document_.list());
  document_.AddObserver(marks_.get());
  document_.AddObserver(table_);
  document_.AddObserver(this);
  user_readings_ = std::make_unique<UserReadingsCommands>(document_, prompter_, this, candidates_);
  pronouncer_ = std::make_unique<Pronouncer>(prompter_, candidates_, dialog_font_, this,
                                             places_.pronunce, options_.auto_hint);
  controller_ = std::make_unique<RubyModeController>(*this, *marks_, *pronouncer_, options_,
                                                     *text_menu_, *list_menu_);
  files_ = std::make_unique<FileCommands>(*this, places_);
  search_ = std::make_unique<SearchCommands>(*this, places_);
  external_editor_ =
      std::make_unique<ExternalEditor>(*this, [this] { return files_->TextInBrackets(); });

  // Key and mouse input in the text window goes to the Ruby Mode controller.
  text_->set_event_handler(controller_.get());
  table_->set_popup_handler([this](const QPoint& at) { controller_->ShowListPopup(at); });
  connect(table_, &QAbstractItemView::clicked, this,
          [this] { controller_->SelectEntryOfTableRow(false); });
  connect(table_, &QAbstractItemView::doubleClicked, this,
          [this] { controller_->SelectEntryOfTableRow(true); });
  // Tracks typing outside Ruby Mode as a modification; see OnContentsChange.
  connect(text_->document(), &QTextDocument::contentsChange, this,
          &MainWindow::OnContentsChange);
  connect(text_, &TextWindow::cursorPositionChanged, this, &MainWindow::RefreshCaret);

  // Any change to the document's history re-evaluates whether Undo and Redo are enabled.
  document_.history().set_on_change([this] { RefreshUndoItems(); });
  // Outside Ruby Mode Edit > Undo and Redo follow the typing's own history.
  connect(text_, &TextWindow::undoAvailable, this, [this] { RefreshUndoItems(); });
  connect(text_, &TextWindow::redoAvailable, this, [this] { RefreshUndoItems(); });
  text_->set_readings(&document_.list());
  // Sets the starting menu states for text editing; EndVerify inside it returns at once since no
  // pane exists yet.
  SwitchRubyModeOff();
  SetFonts();
  // With no status bar yet, this creates one, so the window starts with the bar shown.
  ToggleStatusBar();
  setFocusProxy(text_);
  text_->setFocus();
  resize(800, 600);
}

// The unique_ptr members are destroyed before QMainWindow deletes its child widgets, so the text
// window outlives the controller and its handler pointer must be cleared here.
MainWindow::~MainWindow() {
  document_.history().set_on_change(nullptr);
  text_->set_event_handler(nullptr);  // the controller goes before the text window
  // The Verify pane is a child widget, but it is deleted now, while the document and the text
  // window it refers to still exist.
  delete verify_;
  verify_ = nullptr;
  user_readings_.reset();
  // Unregisters every observer added in the constructor, so the document keeps no pointer to them.
  document_.RemoveObserver(this);
  document_.RemoveObserver(table_);
  document_.RemoveObserver(marks_.get());
}

// The text uses 15 px and the table and dialogs 13 px of the same face; each table row is the font
// height plus 4, for example 20 px for a 16 px line.
void MainWindow::SetFonts() {
  // The face is kept by name; the installed Japanese font renders it (see main()).
  font_description_ = QFont(QStringLiteral("MS PGothic"));
  font_description_.setPixelSize(15);
  text_font_ = font_description_;
  font_description_.setPixelSize(13);
  dialog_font_ = font_description_;
  text_->setFont(text_font_);
  table_->setFont(dialog_font_);
  table_->verticalHeader()->setDefaultSectionSize(QFontMetrics(dialog_font_).height() + 4);
}

// Each action carries its command as int data and is kept in actions_ by command; a second item
// for the same command replaces the first in the map.
QAction* MainWindow::AddItem(QMenu* menu, Command command, const QString& text, bool checkable,
                             const QList<QKeySequence>& keys) {
  auto* item = new QAction(text, this);
  item->setCheckable(checkable);
  item->setData(static_cast<int>(command));
  if (!keys.isEmpty()) item->setShortcuts(keys);
  if (menu) menu->addAction(item);
  // Keys belong to the window, so that they keep working while the Verification menu bar
  // stands in for the main one.
  if (!menu || !keys.isEmpty()) addAction(item);
  // Every trigger, from a menu or a key, goes through Dispatch and so through one undo step.
  connect(item, &QAction::triggered, this, [this, command] { Dispatch(command); });
  actions_[command] = item;
  return item;
}

// The menus are built elsewhere through AddItem; this keeps the pop-up menus, the Recent Files
// list and the Verification menu that ShowMainMenus swaps in.
void MainWindow::BuildMenus() {
  const EditorMenus menus = BuildEditorMenus(
      *menuBar(), *this,
      [this](QMenu* menu, Command command, const QString& text, bool checkable,
             const QList<QKeySequence>& keys) {
        return AddItem(menu, command, text, checkable, keys);
      });
  text_menu_ = menus.text;
  list_menu_ = menus.list;
  recent_ = new RecentFilesMenu(menus.recent, prompter_, this,
                                [this](const QString& path) { return OpenPath(path); });
  verification_menu_ = menus.verification;
}

// Returns null for a command never added; Toggle, Carry and SetRubyModeItems use the result
// unchecked, so the commands they name must have been added by BuildMenus.
QAction* MainWindow::action(Command command) const {
  const auto it = actions_.find(command);
  return it == actions_.end() ? nullptr : it->second;
}

void MainWindow::Toggle(Command command, bool& option) {
  option = !option;
  action(command)->setChecked(option);
}

// The Step object's lifetime marks the boundary of the undo step, so the title is refreshed only
// after the step has closed.
void MainWindow::Dispatch(Command command) {
  {
    // Whatever one command does to the list is one step of the undo history.
    Document::Step step(document_.history());
    Carry(command);
  }
  RefreshTitle();
}

// Items that only make sense in one mode check ruby_mode_ themselves, because their keys stay live
// on the window whatever the menus show.
void MainWindow::Carry(Command command) {
  switch (command) {
    case Command::New: NewDocument(); break;
    case Command::Open: files_->OpenTextFile(); break;
    case Command::Save: files_->SaveDocument(false); break;
    case Command::SaveAs: files_->SaveDocument(true); break;
    case Command::ImportFromFile: files_->ImportFromFile(); break;
    case Command::ImportFromClipboard: files_->ImportFromClipboard(); break;
    case Command::Encoding: files_->ChangeEncoding(); break;
    case Command::OnlineManual: prompter_->OpenUrl(ManualUrl()); break;
    case Command::About: files_->ShowAbout(); break;
    case Command::Exit: Exit(); break;
    // The check mark is read back from FileCommands rather than flipped here, so it always matches
    // the real setting.
    case Command::AutoDetect:
      files_->ToggleAutoDetect();
      action(command)->setChecked(files_->auto_detect());
      break;
    // The Edit menu's and the pop-up's items do the same.
    case Command::Copy:
    case Command::TextCopy: text_->copy(); break;
    case Command::Paste:
    case Command::TextPaste:
      // Paste and Cut would change the text, which Ruby Mode forbids.
      if (!ruby_mode_) text_->paste();
      break;
    case Command::Cut:
    case Command::TextCut:
      if (!ruby_mode_) text_->cut();
      break;
    case Command::MultipleSelect: Toggle(command, options_.multiple_select); break;
    case Command::BatchFill:
      if (ruby_mode_) controller_->BatchFill();
      break;
    // This command only turns Ruby Mode on; SetRubyModeItems then greys it, so it cannot be used
    // to leave.
    case Command::RubyMode:
      if (!ruby_mode_) SwitchRubyModeOn();
      action(command)->setChecked(true);
      break;
    case Command::CtrlLock: Toggle(command, options_.ctrl_lock); break;
    case Command::Notate:
      // Notation needs Ruby Mode, so it is switched on first through the full dispatch path.
      if (!ruby_mode_) Dispatch(Command::RubyMode);
      controller_->RunNotation();
      break;
    case Command::ScopeFullText:
    case Command::ScopeSelected:
      options_.notation_scope = command == Command::ScopeFullText ? NotationScope::FullText
                                                                  : NotationScope::Selected;
      action(command)->setChecked(true);  // the group unchecks the other
      break;
    case Command::ModeAuto:
    case Command::ModeSemiAuto:
    case Command::ModeManual:
      options_.notation_mode = command == Command::ModeAuto       ? NotationMode::Auto
                               : command == Command::ModeSemiAuto ? NotationMode::SemiAuto
                                                                  : NotationMode::Manual;
      action(command)->setChecked(true);
      break;
    case Command::AutoHint: Toggle(command, options_.auto_hint); break;
    case Command::Font: ChooseFont(); break;
    case Command::RubyTable: ToggleRubyTable(); break;
    case Command::StatusBar: ToggleStatusBar(); break;
    case Command::AlwaysOnTop: ToggleAlwaysOnTop(); break;
    case Command::VersionHistory: ShowVersionHistory(); break;
    // The Annotation menu's items reuse the text pop-up's commands, only in Ruby Mode.
    case Command::DeleteAnnotation:
      if (ruby_mode_) Dispatch(Command::TextDelete);
      break;
    case Command::PronounceAnnotation:
      if (ruby_mode_) Dispatch(Command::TextPronunce);
      break;
    case Command::TextUndo:
      if (!ruby_mode_) text_->undo();
      break;
    case Command::TextSelectAll: text_->selectAll(); break;
    case Command::TextDelete: controller_->DeleteInSelection(); break;
    case Command::TextPronunce: controller_->PronounceInSelection(); break;
    case Command::ListDelete: controller_->ListDelete(); break;
    case Command::ListClear: controller_->ListClear(); break;
    case Command::ListPronunce: controller_->ListPronunce(); break;
    case Command::Undo: UndoRedo(false); break;
    case Command::Redo: UndoRedo(true); break;
    case Command::ReadingsAboveText: ToggleReadings(); break;
    case Command::Export: OpenExportDialog(); break;
    case Command::ExternalEditor: external_editor_->Run(); break;
    case Command::AdvFind: search_->OpenFind(); break;
    case Command::FindNext: search_->FindNext(); break;
    case Command::GoTo: search_->OpenGoTo(); break;
    case Command::Verify: OpenVerify(); break;
    case Command::VerifyEnd: EndVerify(); break;
    case Command::UserReadings: user_readings_->ShowDialog(); break;
  }
}

// --- layout and the status bar ----------------------------------------------------------------

void MainWindow::ApplyLayout() { client_->Arrange(); }

QString MainWindow::StatusPartText(int part) const {
  return status_ ? status_->Text(part) : QString();
}

QWidget* MainWindow::status_bar_widget() const { return status_; }

void MainWindow::SetStatusHint(const QString& hint) {
  status_hint_ = hint;
  if (status_) status_->ShowHint(hint);
}

// The bar is deleted and recreated rather than hidden; a new bar is given back the stored hint,
// the caret position and the counts, since it starts empty.
void MainWindow::ToggleStatusBar() {
  if (status_) {
    delete status_;
    status_ = nullptr;
    action(Command::StatusBar)->setChecked(false);
    ApplyLayout();
    return;
  }
  action(Command::StatusBar)->setChecked(true);
  status_ = new StatusBar(client_);
  status_->setFont(font());
  status_->show();
  ApplyLayout();
  status_->ShowHint(status_hint_);
  RefreshCaret();
  CountsChanged(document_.list().filled_count(), document_.list().total_count());
}

// The layout must be reapplied so the client area gives the table its room or takes it back.
void MainWindow::ToggleRubyTable() {
  Toggle(Command::RubyTable, table_shown_);
  ApplyLayout();
  update();
}

// Changing a window flag hides the window in Qt, so the geometry is saved before, restored after,
// and the window shown again.
void MainWindow::ToggleAlwaysOnTop() {
  const QRect frame = geometry();
  always_on_top_ = !always_on_top_;
  setWindowFlag(Qt::WindowStaysOnTopHint, always_on_top_);
  setGeometry(frame);
  show();
  action(Command::AlwaysOnTop)->setChecked(always_on_top_);
}

// Only the text font changes; the dialog and table font stays. The reading room is reapplied for
// the new text font.
void MainWindow::ChooseFont() {
  QFont chosen;
  if (!prompter_->ChooseFont(this, font_description_, chosen)) return;
  font_description_ = chosen;
  text_font_ = chosen;
  text_->setFont(text_font_);
  ApplyReadingRoom();
  update();
}

void MainWindow::ShowVersionHistory() {
  common::qt::VersionHistoryDialog dialog(this, VersionHistory(), places_.version_history);
  prompter_->RunDialog(dialog);
}

// The column is the selection start minus its line's start; both are shown from 1. For example,
// offset 25 on line index 2 that starts at 20 gives "Ln 3, Col 6".
void MainWindow::RefreshCaret() {
  const int s = text_->SelectionStart();
  current_line_ = text_->LineOf(s);
  const int column = s - text_->LineStart(current_line_);
  if (status_) {
    status_->SetText(2, QStringLiteral("Ln %1, Col %2").arg(current_line_ + 1).arg(column + 1));
  }
}

void MainWindow::CountsChanged(int filled, int total) {
  if (status_) status_->SetText(1, ToQString(StatusText(filled, total)));
  RefreshTitle();  // an annotation made or changed is a modification
}

// In Ruby Mode the entry under the caret becomes current; with none there the table's selection is
// cleared.
void MainWindow::SearchFound(const QString& note) {
  // The note stands until the next search; the document's own hint comes back after it.
  if (status_) status_->ShowHint(note.isEmpty() ? status_hint_ : note);
  if (!ruby_mode_) return;
  if (!controller_->MakeCurrentAtCaret()) table_->SelectRowOf(nullptr);
}

// title_marked_ starts at -1, so the first call always builds a title. A file named notes.txt with
// unsaved changes gives "notes.txt*", a space, an en dash and the caption; a new clean text shows
// the caption alone.
void MainWindow::RefreshTitle() {
  const std::u16string& path = document_.path();
  // Marked whenever closing now would lose something: the text's changes or readings.
  const bool marked = document_.modified() || document_.ReadingsAtStake();
  // Asked after every annotation of a long walk: nothing to do unless the name or the mark
  // changed.
  if (title_marked_ == static_cast<int>(marked) && path == titled_path_) return;
  // A path that changed, as after an open or a Save As, is added to Recent Files once, before
  // titled_path_ is updated.
  if (!path.empty() && path != titled_path_) recent_->files().Add(ToQString(path));
  titled_path_ = path;
  title_marked_ = marked;
  QString title;
  if (!path.empty()) title = QFileInfo(ToQString(path)).fileName();
  if (marked) title += QLatin1Char('*');
  if (!title.isEmpty()) title += QStringLiteral(" \u2013 ");
  title += Title();
  if (title != windowTitle()) setWindowTitle(title);
}

// --- the document and its text --------------------------------------------------------------

bool MainWindow::ConfirmClear() { return files_->ConfirmClear(); }

// The order counts: Ruby Mode is left before the text is replaced, and the history is reset last,
// so nothing done here is left to undo.
void MainWindow::NewDocument() {
  if (!files_->ConfirmClear()) return;
  SwitchRubyModeOff();
  document_.set_path({});
  document_.set_path_holds_markup(false);
  document_.ForgetSaveChoices();
  SetStatusHint(QString());
  DropRawBytes();
  LoadText(QString());
  document_.ClearEntries();
  document_.set_annotations_unexported(false);
  marks_->Forget();
  document_.history().Reset();
}

// replacing_text_ stays set during the replacement so that OnContentsChange does not count it as a
// modification.
bool MainWindow::LoadText(const QString& text, WorkProgress* progress) {
  replacing_text_ = true;
  const bool loaded = text_->ReplaceText(text, progress);
  replacing_text_ = false;
  if (!loaded) return false;  // cancelled: the old text is back
  document_.history().Reset();  // the entries of the history belonged to the old text
  document_.set_modified(false);
  marks_->Forget();
  RefreshCaret();
  RefreshTitle();
  return true;
}

void MainWindow::DropRawBytes() {
  document_.DropRawBytes();
  action(Command::Encoding)->setEnabled(false);
}

// Only the first change after a clean state does anything: it sets the flag, drops the kept bytes,
// since the text no longer matches them, and refreshes the title.
void MainWindow::OnContentsChange(int, int removed, int added) {
  // Any change of the text outside Ruby Mode (typing, input methods, pastes, cuts, deletions,
  // drops) is a modification; the editor's own replacements of the whole text are not.
  if (ruby_mode_ || replacing_text_ || (removed == 0 && added == 0)) return;
  if (!document_.modified()) {
    document_.set_modified(true);
    DropRawBytes();
    RefreshTitle();
  }
}

void MainWindow::RefreshMarks() {
  marks_->ColourAll();
  text_->PutCaret(0);
}

// Annotations made through this route are recorded with ReadingSource::Find.
bool MainWindow::AnnotateRange(std::int32_t a, std::int32_t b, const std::u16string& reading) {
  return document_.Annotate(a, b, text_->TextOf(a, b), reading, ReadingSource::Find);
}

// The current entry and the marks are cleared before the text changes. CR LF pairs become single
// line feeds for the text window, so "a\r\nb" shows as two lines "a" and "b".
void MainWindow::ShowReplacedText(const std::u16string& text) {
  document_.MakeCurrent(nullptr);
  marks_->Forget();
  if (text != text_->WholeText()) document_.set_modified(true);
  QString shown = ToQString(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  replacing_text_ = true;
  text_->ReplaceText(shown);
  replacing_text_ = false;
  // The table and the Verify pane are built afresh; the marks are coloured below.
  document_.NotifyTextReplaced();
  RefreshMarks();
  RefreshCaret();
}

// --- files ------------------------------------------------------------------------------------

const QList<Prompter::NameFilter>& MainWindow::DocumentFilters() {
  return FileCommands::DocumentFilters();
}
QUrl MainWindow::ManualUrl() { return FileCommands::ManualUrl(); }
QUrl MainWindow::HomePageUrl() { return FileCommands::HomePageUrl(); }
QString MainWindow::document_path() const { return ToQString(document_.path()); }
std::optional<common::MarkupDialect> MainWindow::tag_type() const { return files_->tag_type(); }
// The title is refreshed even when opening fails, so it matches whatever state FileCommands left.
bool MainWindow::OpenPath(const QString& path) {
  const bool opened = files_->OpenPath(path);
  // Opened by any route (the command line, Recent Files, a drop), the file's folder is where
  // the next Open and Save As start, as after the Open dialog.
  if (opened) files_->set_last_folder(QFileInfo(path).absolutePath());
  RefreshTitle();
  return opened;
}
bool MainWindow::WriteDocument(const QString& path) { return files_->WriteDocument(path); }

// arguments[0] is the program itself; a relative path is made absolute against the current folder.
void MainWindow::OpenFromArguments(const QStringList& arguments) {
  // Taken whole, blanks included; kept absolute so that Save finds the file from anywhere.
  if (arguments.size() >= 2 && !arguments[1].isEmpty()) {
    OpenPath(QFileInfo(arguments[1]).absoluteFilePath());
  }
}

// Only drops that the controller recognises as files are accepted.
void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (RubyModeController::IsFileDrop(event)) event->acceptProposedAction();
}

// Only the first dropped URL is opened.
void MainWindow::dropEvent(QDropEvent* event) {
  if (!RubyModeController::IsFileDrop(event)) return;
  event->acceptProposedAction();
  OpenPath(event->mimeData()->urls().first().toLocalFile());
}

// exiting_ tells closeEvent the user has already confirmed, so it does not ask a second time.
void MainWindow::Exit() {
  if (!files_->ReadyToExit()) return;
  exiting_ = true;
  close();
}

// Settings are written only when the close is accepted; a refused close keeps the window and its
// state.
void MainWindow::closeEvent(QCloseEvent* event) {
  // The close box and the system menu's Close behave exactly like File > Exit.
  if (exiting_ || files_->ReadyToExit()) {
    exiting_ = true;
    SaveSettings();
    event->accept();
  } else {
    event->ignore();
  }
}

// --- Export ------------------------------------------------------------------------------

void MainWindow::OpenExportDialog() {
  // The dialog gets the whole text, the list and the kept export settings; the unexported flag
  // clears only when the dialog actually exported.
  ExportDialog dialog(this, ExportContext{export_settings_, text_->WholeText(), document_.list(),
                                          prompter_, this, text_font_, places_.export_dialog,
                                          places_.select_font});
  prompter_->RunDialog(dialog);
  if (dialog.exported()) document_.set_annotations_unexported(false);
}

// --- Ruby Mode switch -------------------------------------------------------------------------

void MainWindow::SetRubyModeItems(bool on) {
  action(Command::RubyMode)->setChecked(on);
  action(Command::RubyMode)->setEnabled(!on);
  action(Command::Paste)->setEnabled(!on);
  action(Command::Cut)->setEnabled(!on);
  for (Command c : {Command::MultipleSelect, Command::BatchFill, Command::CtrlLock,
                    Command::ExternalEditor, Command::AutoHint, Command::Verify,
                    Command::RubyTable}) {
    action(c)->setEnabled(on);
  }
  ruby_mode_ = on;
  document_.history().Reset();
  RefreshUndoItems();
}

// The kept bytes are dropped on entry; the table is shown if hidden, and the reading room and
// search state follow the new mode.
void MainWindow::SwitchRubyModeOn() {
  DropRawBytes();
  SetRubyModeItems(true);
  // The text cannot change: the pane's input filter lets through only keys that move the
  // caret or copy, and refuses input methods, drops and middle-button pastes. The window stays
  // editable in form so that the caret keeps showing for keyboard selections. Marks are not
  // undoable edits.
  text_->document()->setUndoRedoEnabled(false);
  text_->setAttribute(Qt::WA_InputMethodEnabled, false);
  text_->setAcceptDrops(false);
  if (!table_shown_) ToggleRubyTable();
  ApplyReadingRoom();
  search_->Refresh();
}

// Typing, input methods, drops and the typing's undo come back; the table and the Verify pane,
// which belong to Ruby Mode, go away.
void MainWindow::SwitchRubyModeOff() {
  SetRubyModeItems(false);
  ApplyReadingRoom();
  text_->setAttribute(Qt::WA_InputMethodEnabled, true);
  text_->setAcceptDrops(true);
  text_->document()->setUndoRedoEnabled(true);
  if (table_shown_) ToggleRubyTable();
  EndVerify();  // the pane belongs to Ruby Mode
  search_->Refresh();
}

// --- the Verify pane --------------------------------------------------------------------------

void MainWindow::OpenVerify() {
  if (verify_ || !ruby_mode_) return;
  verify_ = new VerifyPane(client_, document_, *text_,
                           [this](QEvent* e) { return controller_->VerifyPaneEvent(e); });
  verify_->setFont(text_font_);
  ShowMainMenus(false);
  verify_->show();
  ApplyLayout();
  update();
  ApplyReadingRoom();
  if (!verify_->Build(true)) {
    EndVerify();  // cancelled: the window is left as it was
    return;
  }
  // The caret's text offset is translated to the pane's own offsets before the pane follows the
  // text.
  verify_->PutCaret(document_.list().ToVerifyOffset(text_->SelectionStart()));
  verify_->FollowText();
  if (RubyEntry* current = document_.list().current()) document_.MakeCurrent(current);
}

// Deleting the pane brings the main menus back and gives its room back to the layout.
void MainWindow::EndVerify() {
  if (!verify_) return;
  delete verify_;
  verify_ = nullptr;
  ShowMainMenus(true);
  ApplyLayout();
  update();
}

// The Verification menu shows exactly when the main menus are hidden.
void MainWindow::ShowMainMenus(bool shown) {
  for (QAction* item : menuBar()->actions()) {
    item->setVisible(item == verification_menu_->menuAction() ? !shown : shown);
  }
}

// --- undo and redo of annotations, readings above the text ------------------------------------

void MainWindow::RefreshUndoItems() {
  if (!ruby_mode_) {
    QTextDocument* typing = text_->document();
    action(Command::Undo)->setEnabled(typing->isUndoAvailable());
    action(Command::Redo)->setEnabled(typing->isRedoAvailable());
    return;
  }
  action(Command::Undo)->setEnabled(document_.history().CanUndo());
  action(Command::Redo)->setEnabled(document_.history().CanRedo());
}

// Outside Ruby Mode this is plain text undo and redo. Inside, the current entry is cleared first
// so the views do not point at an entry the step may remove.
void MainWindow::UndoRedo(bool redo) {
  if (!ruby_mode_) {
    if (redo) {
      text_->redo();
    } else {
      text_->undo();
    }
    return;
  }
  document_.MakeCurrent(nullptr);
  std::optional<std::u16string> text;
  // The views follow the changes made; a step that replaced the text brings it back.
  const std::vector<RubyChange> made = redo ? document_.Redo(&text) : document_.Undo(&text);
  // A step that replaced the whole text is shown through ShowReplacedText, which rebuilds the
  // views; no caret placement follows.
  if (text) {
    ShowReplacedText(*text);
    return;
  }
  if (made.empty()) return;
  // The caret goes to the run the step touched last, which becomes current when it still is
  // an entry.
  text_->PutCaret(made.back().entry.start);
  text_->ensureCursorVisible();
  if (!controller_->MakeCurrentAtCaret()) table_->SelectRowOf(nullptr);
}

// Passing null to the text window stops it from drawing the readings.
void MainWindow::ToggleReadings() {
  Toggle(Command::ReadingsAboveText, readings_shown_);
  text_->set_readings(readings_shown_ ? &document_.list() : nullptr);
  ApplyReadingRoom();
}

// Room above the lines is made only while in Ruby Mode and with readings shown.
void MainWindow::ApplyReadingRoom() { room_->Apply(ruby_mode_ && readings_shown_, verify_); }

void MainWindow::OpenUserReadings(const std::string& path) { user_readings_->Open(path); }
UserReadings& MainWindow::user_readings() { return user_readings_->readings(); }

// --- what is remembered between runs ----------------------------------------------------------

WindowState MainWindow::CurrentState() const {
  WindowState state;
  state.auto_hint = options_.auto_hint;
  state.multiple_select = options_.multiple_select;
  state.ctrl_lock = options_.ctrl_lock;
  state.readings_shown = readings_shown_;
  state.status_bar = status_ != nullptr;
  state.auto_detect = files_->auto_detect();
  state.scope = static_cast<int>(options_.notation_scope);
  state.mode = static_cast<int>(options_.notation_mode);
  state.code_page = document_.remembered_code_page();
  state.last_folder = files_->last_folder();
  return state;
}

// The state is seeded with the current values, so anything LoadWindowState leaves untouched keeps
// its present value.
void MainWindow::RestoreSettings() {
  settings_used_ = true;
  const std::unique_ptr<QSettings> settings = OpenAppSettings();
  WindowState state = CurrentState();
  LoadWindowState(*settings, state);
  if (!state.geometry.isEmpty()) restoreGeometry(state.geometry);
  // A switch read back goes through its command, so that its menu item shows it.
  const auto set = [this](Command command, bool& option, bool wanted) {
    if (option != wanted) Toggle(command, option);
  };
  set(Command::AutoHint, options_.auto_hint, state.auto_hint);
  set(Command::MultipleSelect, options_.multiple_select, state.multiple_select);
  set(Command::CtrlLock, options_.ctrl_lock, state.ctrl_lock);
  if (state.readings_shown != readings_shown_) ToggleReadings();
  if (state.status_bar != (status_ != nullptr)) ToggleStatusBar();
  // Carry is used instead of Dispatch, so restoring opens no undo step and leaves the title alone.
  if (state.auto_detect != files_->auto_detect()) Carry(Command::AutoDetect);
  // Only Selected, SemiAuto and Manual are applied; any other stored value leaves the current
  // choice.
  if (state.scope == static_cast<int>(NotationScope::Selected)) Carry(Command::ScopeSelected);
  if (state.mode == static_cast<int>(NotationMode::SemiAuto)) Carry(Command::ModeSemiAuto);
  if (state.mode == static_cast<int>(NotationMode::Manual)) Carry(Command::ModeManual);
  // A code page of 0 means none was chosen; one the system cannot provide is ignored.
  if (state.code_page != 0 && common::IsCodePageAvailable(state.code_page)) {
    document_.set_remembered_code_page(state.code_page);
  }
  files_->set_last_folder(state.last_folder);
  LoadExportSettings(*settings, export_settings_);
  recent_->files().Load(*settings);
}

// settings_used_ is set only by RestoreSettings, so a window that never read the settings never
// overwrites them.
void MainWindow::SaveSettings() {
  if (!settings_used_) return;
  const std::unique_ptr<QSettings> settings = OpenAppSettings();
  WindowState state = CurrentState();
  state.geometry = saveGeometry();
  SaveWindowState(*settings, state);
  SaveExportSettings(*settings, export_settings_);
  recent_->files().Save(*settings);
  // Written out at once, since the window is closing.
  settings->sync();
}

const FindOptions& MainWindow::find_options() const { return search_->options(); }
FindDialog* MainWindow::find_dialog() const { return search_->dialog(); }
const RecentFiles& MainWindow::recent_files() const { return recent_->files(); }
QMenu* MainWindow::recent_menu() const { return recent_->menu(); }
// Recent Files handles the open, including a file that is gone.
void MainWindow::OpenRecent(const QString& path) { recent_->Open(path); }

}  // namespace orvi
