#pragma once

// What the editor's controllers and dialogs need of the main window: the document, the text
// window, the panes and the command dispatcher, without knowing the window itself.

#include <QString>
#include <cstdint>
#include <string>

#include "editor/app/commands.h"

class QAction;
class QFont;
class QWidget;

namespace orvi {

class WorkProgress;

class Document;
class Prompter;
class RubyTable;
class TextWindow;
class VerifyPane;

class WindowHost {
 public:
  virtual ~WindowHost() = default;
  // The window that owns the dialogs and message boxes.
  virtual QWidget* host_widget() = 0;
  virtual Prompter* prompter() const = 0;
  virtual Document& document() = 0;
  virtual TextWindow* text_window() const = 0;
  virtual RubyTable* table() const = 0;
  // The Verify pane while it is shown.
  virtual VerifyPane* verify_pane() const = 0;
  virtual bool ruby_mode() const = 0;
  // The font of the dialogs' fields.
  virtual const QFont& dialog_font() const = 0;
  // The caret's line, from 0.
  virtual int current_line() const = 0;
  virtual QAction* action(Command command) const = 0;
  // Carries out a command of any menu or key.
  virtual void Dispatch(Command command) = 0;
  // Annotates [a, b) with `reading` (empty: no reading) when the list accepts the run there.
  virtual bool AnnotateRange(std::int32_t a, std::int32_t b, const std::u16string& reading) = 0;
  // Opens a file as File > Open... does after its dialog.
  virtual bool OpenPath(const QString& path) = 0;
  // Shows the caret's line and column.
  virtual void RefreshCaret() = 0;

  // --- what the file commands do to the window ---
  // Replaces the whole text as opening a file does: not a modification. With progress the
  // user may cancel: false then, the old text and its history left as they were.
  virtual bool LoadText(const QString& text, WorkProgress* progress = nullptr) = 0;
  // Puts a whole new text (CR LF line ends) beside the entries now in the list.
  virtual void ShowReplacedText(const std::u16string& text) = 0;
  virtual void SwitchRubyModeOn() = 0;
  virtual void SwitchRubyModeOff() = 0;
  // Colours every entry's run after the list was filled from markup.
  virtual void RefreshMarks() = 0;
  // The left part of the status bar: a hint about the document, or (empty) the search hint.
  virtual void SetStatusHint(const QString& hint) = 0;
  // After a search selected an occurrence: the status bar shows `note` (none when empty) in
  // place of its hint, and in Ruby Mode the entry there becomes current.
  virtual void SearchFound(const QString& note) = 0;
  // Forgets the bytes kept for Format > Encoding...: the text no longer comes from them.
  virtual void DropRawBytes() = 0;
};

}  // namespace orvi
