#pragma once

// The editor's main window: the document (text, annotations, file), its menus and commands,
// and the panes and dialogs around it.

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/codepages.h"
#include "common/placement.h"
#include "common/tag_type.h"
#include "editor/app/commands.h"
#include "editor/app/find_dialog.h"
#include "editor/app/layout.h"
#include "editor/app/prompter.h"
#include "editor/app/pronunce_dialog.h"
#include "editor/app/text_window.h"
#include "editor/core/export_options.h"
#include "editor/core/notation.h"
#include "editor/core/ruby_history.h"
#include "editor/core/ruby_list.h"

class QAction;
class QActionGroup;
class QLabel;
class QKeyEvent;
class QMenu;

namespace orvi {

class CandidateProvider;
class FindDialog;
class RubyTable;
class StatusBar;
class VerifyPane;

// Registers the editor's pictures (icon, About banner); safe to call more than once.
void InitResources();

// Where each of the editor's dialogs was last closed in this run.
struct DialogPlaces {
  common::RememberedPlace adv_find, go_to, select_encoding, pronunce, tag_type, export_dialog,
      select_font, about, version_history;
};

// The editor's main window: the text window, the Ruby Table and the status bar laid out by
// the layout rule, the menus and keys, and the one command dispatcher. In Ruby Mode the text
// cannot change and selections become annotations.
class MainWindow : public QMainWindow,
                   public RubyListObserver,
                   public PaneEventHandler,
                   public NotationView {
  Q_OBJECT
 public:
  // The title string, also the caption of every message box.
  static QString Title();
  static constexpr int kMaxSelection = 30;

  MainWindow(Prompter* prompter, CandidateProvider* candidates, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Replaces the whole text as opening a file does: not a modification; the flag is cleared.
  void LoadText(const QString& text);

  // Carries out a command of any menu or key.
  void Dispatch(Command command);

  // --- the document's files ---
  // The types offered by Open and Save As, in order; the Export dialog's Save as... shows its
  // own list but shares the remembered position.
  static const QList<Prompter::NameFilter>& DocumentFilters();
  // The file that Save writes to; empty for a new text.
  const QString& document_path() const { return document_path_; }
  // The code page last chosen in the Select Encoding dialog; 0 for none.
  common::CodePage remembered_code_page() const { return remembered_code_page_; }
  // The bytes kept for Format > Encoding... (the last file opened as code-page text).
  const std::string& raw_bytes() const { return raw_bytes_; }
  // The dialect of the last import; none when its Tag Type question was cancelled.
  std::optional<common::MarkupDialect> tag_type() const { return tag_type_; }

  // Opens a file into the text window, as File > Open... does after its dialog: a file that
  // cannot be read is reported with its name and reason and changes nothing. True when a text
  // was loaded.
  bool OpenPath(const QString& path);
  // The program's arguments: the first one after the program's name is a file to open.
  void OpenFromArguments(const QStringList& arguments);
  // Writes the text (FF FE, UTF-16LE, CR LF) to path without ever leaving a partial file; on
  // success clears the modified flag. On failure the reason is kept for the message. Once the
  // user chose to save the readings with the text, the text carries them in brackets.
  bool WriteDocument(const QString& path);
  // Save writes the text with its readings in brackets (the user chose so for this document).
  bool saves_readings() const { return save_form_ == SaveForm::TextWithReadings; }
  // The document file was loaded only up to a zero character: saving over it would shorten it.
  bool document_cut() const { return document_cut_; }
  // The bundled manual beside the program, in the source tree, or on the home page.
  static QUrl ManualUrl();
  static QUrl HomePageUrl();

  QAction* action(Command command) const;
  TextWindow* text_window() const { return text_; }
  RubyTable* table() const { return table_; }
  RubyList& list() { return list_; }
  RubyHistory& history() { return history_; }
  bool readings_shown() const { return readings_shown_; }
  bool ruby_mode() const { return ruby_mode_; }
  bool modified() const { return modified_; }
  bool table_shown() const { return table_shown_; }
  bool status_shown() const { return status_ != nullptr; }
  bool multiple_select() const { return multiple_select_; }
  bool ctrl_lock() const { return ctrl_lock_; }
  bool auto_hint() const { return auto_hint_; }
  bool always_on_top() const { return always_on_top_; }
  int current_line() const { return current_line_; }
  const QFont& text_font() const { return text_font_; }
  const QFont& dialog_font() const { return dialog_font_; }
  const Layout& layout() const { return layout_; }
  const DialogPlaces& places() const { return places_; }
  Prompter* prompter() const { return prompter_; }
  const FindOptions& find_options() const { return find_options_; }
  // The Advanced Find dialog while it is open.
  FindDialog* find_dialog() const { return find_dialog_; }
  // The Verify pane while it is shown.
  VerifyPane* verify_pane() const { return verify_; }
  bool verify_shown() const { return verify_ != nullptr; }
  // The annotations changed since the work last left through the Export dialog.
  bool annotations_unexported() const { return annotations_unexported_; }
  // The text of a status bar part (0 left, 1 middle, 2 right); empty while the bar is hidden.
  QString StatusPartText(int part) const;
  QWidget* status_bar_widget() const;
  QWidget* client_area() const { return client_; }

  // Applies the layout rule to the client area's present size.
  void ApplyLayout();
  void PaintDivider(QPainter& painter) const;

  // The clearing confirmation: asks before text or annotations are lost; on OK empties the
  // list and the table. False: the caller leaves everything as it is.
  bool ConfirmClear();
  // Ruby Mode on and off with every menu state; the commands that replace the text use them.
  void SwitchRubyModeOn();
  void SwitchRubyModeOff();
  // Colours every entry's run and puts the caret at the start, after the list was filled
  // from outside Ruby Mode's own selections.
  void RefreshMarks();

  // Annotates [a, b) with `reading` (empty: no reading) when the list accepts the run there:
  // the run's own text is the base, the run is coloured. False when the list refuses it.
  bool AnnotateRange(std::int32_t a, std::int32_t b, const std::u16string& reading);

  // Ruby Mode operations, also used by the table and the dialogs.
  RubyEntry* MakeCurrentAtCaret();
  void Highlight(RubyEntry& entry);
  void RemoveHighlight();
  void PronounceInSelection();
  void DeleteInSelection();
  // The same in the Verify pane, whose offsets are verify offsets.
  void PronounceInVerifySelection();
  void DeleteInVerifySelection();
  RubyEntry* MakeCurrentAtVerifyCaret();

  // The Verify pane's input.
  bool VerifyPaneEvent(QEvent* event);

  // RubyListObserver
  void OnEntryInserted(const RubyEntry& entry) override;
  void OnCountsChanged(int filled, int total) override;
  void OnCurrentEntryCleared() override;

  // PaneEventHandler: the text window's input in and out of Ruby Mode.
  bool PaneEvent(QEvent* event) override;
  // In Ruby Mode the selection goes out as plain text and as HTML with its readings.
  QMimeData* SelectionMimeData() override;

  // NotationView: what Phonic > Notate's walk does to the window.
  void SeriesStarted() override;
  void SeriesEnded() override;
  void SetHighlight(std::int32_t start, std::int32_t end, bool on) override;
  void PutCaret(std::int32_t p) override;
  void ColourAnnotated(std::int32_t start, std::int32_t end) override;
  PronunceAnswer AskPronunce(std::u16string_view run, CandidateSet& candidates) override;
  void MakeCurrentAt(std::int32_t p) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildMenus();
  QAction* AddItem(QMenu* menu, Command command, const QString& text, bool checkable = false,
                   const QList<QKeySequence>& keys = {});
  void SetFonts();

  // Small commands carried out here.
  void NewDocument();
  void ToggleStatusBar();
  void ToggleRubyTable();
  void ToggleAlwaysOnTop();
  void ChooseFont();
  void Exit();
  bool ReadyToExit();
  // Asks a question whose buttons say what they do; answers the text of the button pressed.
  QString ChooseButton(const QString& text, const QStringList& buttons, Prompter::Icon icon);
  void ShowVersionHistory();
  void OpenExportDialog();
  void OpenFindDialog();
  void FindNext();
  void OpenGoTo();
  void RunExternalEditor();
  void OpenVerify();
  void EndVerify();
  void BuildVerifyText();
  void SyncScroll(bool from_verify);
  void ShowMainMenus(bool shown);
  // Pane updates that keep the verify text in step with the list, one change at a time.
  void VerifyReplace(std::int32_t start, std::int32_t end, const std::u16string& text,
                     const QTextCharFormat& format);
  void VerifyNewReading(const RubyEntry& entry, const std::u16string& reading);
  void VerifyDeletedEntry(const RubyEntry& entry);
  void MarkVerifyCurrent(bool on);
  void AnnotationsChanged() { annotations_unexported_ = true; }
  bool ShortcutWins(QEvent* event);
  // How the text window and the Verify pane treat a key other than Shift in Ruby Mode, where
  // they refuse edits: the caret keys and C make the entry at the caret current, and only the
  // caret keys and Ctrl+C reach the window.
  struct RubyModeKey {
    bool makes_current;
    bool refused;
  };
  static RubyModeKey ClassifyRubyModeKey(const QKeyEvent& key);

  // Files in and out.
  bool OpenTextFile();
  common::CodePage SelectEncoding(const QString& file_name);
  void DecodeRawBytes(const QString& file_name);
  void ChangeEncoding();
  void Save();
  void SaveAs();
  void SaveDocument(bool choose_path);
  // Before the text is written without readings that no file holds, says so and lets the user
  // keep them; false when the text is not to be saved now.
  bool ChooseSaveForm();
  // The text as Save writes it: plain, or with its readings in brackets.
  std::u16string SavedText() const;
  std::u16string TextInBrackets() const;
  // Whether Import would bring the text and every annotation back from the brackets form.
  bool BracketsBringEverythingBack() const;
  // The document holds readings that no file holds: closing or replacing it would lose them.
  bool ReadingsAtStake() const { return !list_.empty() && annotations_unexported_; }
  QString ReadingsPhrase() const;
  // Forgets what was decided about saving the document that is being replaced.
  void ForgetSaveChoices();
  // The left part of the status bar: a hint about the document, or (empty) the search hint.
  void SetStatusHint(const QString& hint);
  // Whether the text holds ruby markup that Import would read as annotations.
  static bool HoldsReadingsInMarkup(const std::u16string& text);
  void ImportFromFile();
  void ImportFromClipboard();
  void CommonImport();
  void ShowAbout();
  bool IsFileDrop(QEvent* event) const;
  void RunNotation();
  void DropRawBytes();
  void RefreshCaret();
  void OnContentsChange(int position, int removed, int added);

  // Undo and Redo of the list's changes, and what the window shows of them.
  void UndoRedo(bool redo);
  void ShowChanges(const std::vector<RubyChange>& made);
  // Puts a whole new text (CR LF line ends) beside the entries now in the list: the table, the
  // colours and the Verify pane are built afresh. A text that differs is a modification.
  void ShowReplacedText(const std::u16string& text);
  void RefreshUndoItems();
  // Readings above the text: the room above the lines while they can show (in Ruby Mode).
  void ToggleReadings();
  void ApplyReadingRoom();

  // Ruby Mode in the text window.
  bool AnnotationAttempt();
  void ShowTextPopup(const QPoint& screen_point, bool verify_pane = false);
  void ColourRun(std::int32_t start, std::int32_t end, bool annotated);

  // The Ruby Table.
  void ShowListPopup(const QPoint& screen_point);
  void SelectEntryOfTableRow(bool then_pronounce);
  void ListDelete();
  void ListClear();
  void ListPronunce();
  void BatchFill();

  // Runs the Pronunce dialog over the shared state; answers the accepted flag.
  bool RunPronunce(QWidget* owner);
  std::optional<std::vector<std::u16string>> LookupAround(std::int32_t a, std::int32_t b,
                                                           const std::u16string& base);

  Prompter* prompter_;
  CandidateProvider* candidates_;
  RubyList list_;
  RubyHistory history_{list_};
  QWidget* client_ = nullptr;
  TextWindow* text_ = nullptr;
  RubyTable* table_ = nullptr;
  StatusBar* status_ = nullptr;
  QMenu* text_menu_ = nullptr;
  QMenu* list_menu_ = nullptr;
  std::map<Command, QAction*> actions_;
  Layout layout_;
  int status_height_ = 0;

  bool ruby_mode_ = false;
  bool modified_ = false;
  bool table_shown_ = false;
  bool multiple_select_ = false;
  bool ctrl_lock_ = false;
  bool auto_hint_ = true;
  bool auto_detect_ = true;
  bool always_on_top_ = false;
  bool readings_shown_ = true;
  int reading_room_ = 0;         // the room given above the lines now
  // Undo, Redo or a text read back is changing the list; the table and panes follow after.
  bool replaying_ = false;
  NotationScope notation_scope_ = NotationScope::FullText;
  NotationMode notation_mode_ = NotationMode::Auto;
  bool replacing_text_ = false;  // the editor itself is replacing the text
  bool exiting_ = false;
  bool drag_guard_ = false;
  int current_line_ = 0;
  int current_column_ = 0;
  // The range shown bold and underlined, kept apart from the list so that the marks can be
  // taken off even after the entry is gone.
  std::int32_t highlight_start_ = -1;
  std::int32_t highlight_end_ = -1;
  // The same range in the Verify pane, in verify offsets.
  std::int32_t verify_highlight_start_ = -1;
  std::int32_t verify_highlight_end_ = -1;

  ExportSettings export_settings_;
  FindOptions find_options_;
  QPointer<FindDialog> find_dialog_;
  VerifyPane* verify_ = nullptr;
  QMenu* verification_menu_ = nullptr;
  QPoint sync_point_;        // scroll positions the panes share
  bool rebuilding_verify_ = false;
  bool syncing_ = false;
  bool annotations_unexported_ = false;

  QFont font_description_;
  QFont text_font_;
  QFont dialog_font_;
  DialogPlaces places_;
  PronunceState pronunce_;
  std::string raw_bytes_;  // the bytes of the last opened file, kept for Encoding...
  QString raw_bytes_name_;  // that file's name, shown by the Select Encoding dialog
  QString document_path_;
  // The document path names a file whose ruby markup the import took apart: Save would
  // replace that markup with the plain text, so it asks for the path as Save As does.
  bool document_path_holds_markup_ = false;
  // How Save writes the document.
  enum class SaveForm { Text, TextWithReadings };
  SaveForm save_form_ = SaveForm::Text;
  // The user answered Save's question about the readings with Save Text Only: it is not asked
  // again for this document.
  bool text_only_chosen_ = false;
  // The document file's text was cut at a zero character when it was loaded; its size then.
  bool document_cut_ = false;
  std::size_t loaded_file_size_ = 0;
  QString last_write_error_;
  QString status_hint_;
  int file_filter_index_ = 0;
  common::CodePage remembered_code_page_ = 0;
  common::CodePage ansi_code_page_ = 0;
  std::optional<common::MarkupDialect> tag_type_;
};

}  // namespace orvi
