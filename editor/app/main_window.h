#pragma once

// The editor's main window: the menus and keys, the one command dispatcher and the layout of
// the text window, the Ruby Table, the Verify pane and the status bar around the document.

#include <QMainWindow>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "common/codepages.h"
#include "common/tag_type.h"
#include "editor/app/app_settings.h"
#include "editor/app/client_area.h"
#include "editor/app/commands.h"
#include "editor/app/dialog_places.h"
#include "editor/app/find_dialog.h"
#include "editor/app/prompter.h"
#include "editor/app/ruby_mode_controller.h"
#include "editor/app/window_host.h"
#include "editor/core/document.h"
#include "editor/core/export_options.h"

class QAction;
class QMenu;

namespace orvi {

class AnnotationMarks;
class CandidateProvider;
class ExternalEditor;
class FileCommands;
class RecentFiles;
class RecentFilesMenu;
class ReadingRoom;
class RubyTable;
class SearchCommands;
class StatusBar;
class TextWindow;
class UserReadings;
class UserReadingsCommands;
class VerifyPane;

// Registers the editor's pictures (icon, About banner); safe to call more than once.
void InitResources();

// The text window, the Ruby Table and the status bar laid out by the layout rule, the menus and
// keys, and the one command dispatcher. The document holds the annotations and the file; the
// views follow it by its events; Ruby Mode's input goes to its controller. In Ruby Mode the
// text cannot change and selections become annotations.
class MainWindow : public QMainWindow, public WindowHost, private DocumentObserver {
  Q_OBJECT
 public:
  // The title string, also the caption of every message box.
  static QString Title();
  static constexpr int kMaxSelection = RubyModeController::kMaxSelection;

  MainWindow(Prompter* prompter, CandidateProvider* candidates, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Replaces the whole text as opening a file does: not a modification; the flag is cleared.
  bool LoadText(const QString& text, WorkProgress* progress = nullptr) override;

  // Carries out a command of any menu or key.
  void Dispatch(Command command) override;

  // --- the document's files ---
  static const QList<Prompter::NameFilter>& DocumentFilters();
  static QUrl ManualUrl();
  static QUrl HomePageUrl();
  // The file that Save writes to; empty for a new text.
  QString document_path() const;
  // The code page last chosen in the Select Encoding dialog; 0 for none.
  common::CodePage remembered_code_page() const { return document_.remembered_code_page(); }
  // The bytes kept for Format > Encoding... (the last file opened as code-page text).
  const std::string& raw_bytes() const { return document_.raw_bytes(); }
  // The dialect of the last import; none when its Tag Type question was cancelled.
  std::optional<common::MarkupDialect> tag_type() const;
  bool OpenPath(const QString& path) override;
  // The program's arguments: the first one after the program's name is a file to open.
  void OpenFromArguments(const QStringList& arguments);
  // Opens the user's reading list at path (at start-up, its default place) with the learning
  // switch as the user left it; a file that cannot be read is reported, kept as it is, and
  // learning stays off until the program starts again.
  void OpenUserReadings(const std::string& path);
  UserReadings& user_readings();
  bool WriteDocument(const QString& path);
  // Save writes the text with its readings in brackets (the user chose so for this document).
  bool saves_readings() const {
    return document_.save_form() == Document::SaveForm::TextWithReadings;
  }
  // The document file was loaded only up to a zero character: saving over it would shorten it.
  bool document_cut() const { return document_.cut(); }

  QAction* action(Command command) const override;
  Document& document() override { return document_; }
  TextWindow* text_window() const override { return text_; }
  RubyTable* table() const override { return table_; }
  RubyList& list() { return document_.list(); }
  RubyHistory& history() { return document_.history(); }
  bool readings_shown() const { return readings_shown_; }
  bool ruby_mode() const override { return ruby_mode_; }
  bool modified() const { return document_.modified(); }
  bool table_shown() const { return table_shown_; }
  bool status_shown() const { return status_ != nullptr; }
  bool multiple_select() const { return options_.multiple_select; }
  bool ctrl_lock() const { return options_.ctrl_lock; }
  bool auto_hint() const { return options_.auto_hint; }
  bool always_on_top() const { return always_on_top_; }
  int current_line() const override { return current_line_; }
  const QFont& text_font() const { return text_font_; }
  const QFont& dialog_font() const override { return dialog_font_; }
  const DialogPlaces& places() const { return places_; }
  Prompter* prompter() const override { return prompter_; }
  const FindOptions& find_options() const;
  // The Advanced Find dialog while it is open.
  FindDialog* find_dialog() const;
  VerifyPane* verify_pane() const override { return verify_; }
  bool verify_shown() const { return verify_ != nullptr; }
  // The annotations changed since the work last left through the Export dialog.
  bool annotations_unexported() const { return document_.annotations_unexported(); }
  // The text of a status bar part (0 left, 1 middle, 2 right); empty while the bar is hidden.
  QString StatusPartText(int part) const;
  QWidget* status_bar_widget() const;
  QWidget* client_area() const { return client_; }
  QWidget* host_widget() override { return this; }

  // Reads what the last run remembered (window place, switches, code page, export settings,
  // folders, Recent Files) and keeps it again when the window closes. Without this call the
  // window neither reads nor writes the settings.
  void RestoreSettings();
  void SaveSettings();
  const RecentFiles& recent_files() const;
  QMenu* recent_menu() const;
  // Opens one entry of Recent Files; a file that is gone is said so and leaves the list.
  void OpenRecent(const QString& path);
  // The Export dialog's settings, kept for the whole run and between runs.
  ExportSettings& export_settings() { return export_settings_; }

  // Applies the layout rule to the client area's present size.
  void ApplyLayout();

  bool ConfirmClear();
  // Ruby Mode on and off with every menu state; the commands that replace the text use them.
  void SwitchRubyModeOn() override;
  void SwitchRubyModeOff() override;
  // Colours every entry's run and puts the caret at the start, after the list was filled
  // from outside Ruby Mode's own selections.
  void RefreshMarks() override;
  bool AnnotateRange(std::int32_t a, std::int32_t b, const std::u16string& reading) override;
  void RefreshCaret() override;
  // The left part of the status bar: a hint about the document, or (empty) the search hint.
  void SetStatusHint(const QString& hint) override;
  void SearchFound(const QString& note) override;
  // Forgets the kept bytes: the text no longer comes from them.
  void DropRawBytes() override;
  // Puts a whole new text (CR LF line ends) beside the entries now in the list: the views are
  // built afresh. A text that differs is a modification.
  void ShowReplacedText(const std::u16string& text) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildMenus();
  // What a command does; Dispatch wraps it in one undo step and refreshes the title.
  void Carry(Command command);
  QAction* AddItem(QMenu* menu, Command command, const QString& text, bool checkable = false,
                   const QList<QKeySequence>& keys = {});
  void SetFonts();
  // Toggles an option and its menu item's check mark.
  void Toggle(Command command, bool& option);

  // The menu items that Ruby Mode enables or greys, and the history, which starts afresh.
  void SetRubyModeItems(bool on);
  void NewDocument();
  void ToggleStatusBar();
  void ToggleRubyTable();
  void ToggleAlwaysOnTop();
  void ChooseFont();
  void Exit();
  void ShowVersionHistory();
  void OpenExportDialog();
  void OpenVerify();
  void EndVerify();
  void ShowMainMenus(bool shown);
  void OnContentsChange(int position, int removed, int added);

  // Undo and Redo of the list's changes, and where the caret goes after them.
  void UndoRedo(bool redo);
  void RefreshUndoItems();
  // The title: the file's name and a mark while modified, beside the program's caption. A
  // file newly opened or saved goes first in Recent Files.
  void RefreshTitle();
  // The switches and choices to remember, as they stand.
  WindowState CurrentState() const;
  // Readings above the text: the room above the lines while they can show (in Ruby Mode).
  void ToggleReadings();
  void ApplyReadingRoom();

  // DocumentObserver: the status bar's counts.
  void CountsChanged(int filled, int total) override;

  Prompter* prompter_;
  CandidateProvider* candidates_;
  Document document_;
  ClientArea* client_ = nullptr;
  TextWindow* text_ = nullptr;
  ReadingRoom* room_ = nullptr;
  RubyTable* table_ = nullptr;
  StatusBar* status_ = nullptr;
  QMenu* text_menu_ = nullptr;
  QMenu* list_menu_ = nullptr;
  QMenu* verification_menu_ = nullptr;
  RecentFilesMenu* recent_ = nullptr;
  bool settings_used_ = false;
  std::u16string titled_path_;
  int title_marked_ = -1;  // whether the title shows the modified mark; -1: not titled yet
  std::map<Command, QAction*> actions_;

  bool ruby_mode_ = false;
  bool table_shown_ = false;
  bool always_on_top_ = false;
  bool readings_shown_ = true;
  bool replacing_text_ = false;  // the editor itself is replacing the text
  bool exiting_ = false;
  int current_line_ = 0;

  RubyModeOptions options_;
  ExportSettings export_settings_;
  VerifyPane* verify_ = nullptr;

  QFont font_description_;
  QFont text_font_;
  QFont dialog_font_;
  DialogPlaces places_;
  QString status_hint_;

  std::unique_ptr<AnnotationMarks> marks_;
  std::unique_ptr<Pronouncer> pronouncer_;
  std::unique_ptr<RubyModeController> controller_;
  std::unique_ptr<FileCommands> files_;
  std::unique_ptr<ExternalEditor> external_editor_;
  std::unique_ptr<SearchCommands> search_;
  // The readings the user sets by hand, learned into the list for every document.
  std::unique_ptr<UserReadingsCommands> user_readings_;
};

}  // namespace orvi
