#pragma once

// Ruby Mode's hands: what the keys and the mouse do in the text window and the Verify pane,
// the annotation attempt, the pop-up menus, the commands that ask for or delete the readings
// in a selection or in the Ruby Table's rows, Batch Fill, and Phonic > Notate (its walk in
// notation_walk.h).

#include <QPoint>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "editor/app/pronouncer.h"
#include "editor/app/ruby_mode_options.h"
#include "editor/app/text_window.h"
#include "editor/core/document_observer.h"

class QKeyEvent;
class QMenu;

namespace orvi {

class AnnotationMarks;
class NotationWalk;
class Document;
class WindowHost;
struct RubyEntry;

class RubyModeController : public PaneEventHandler {
 public:
  static constexpr int kMaxSelection = 30;

  RubyModeController(WindowHost& host, AnnotationMarks& marks, Pronouncer& pronouncer,
                     RubyModeOptions& options, QMenu& text_menu, QMenu& list_menu);
  ~RubyModeController() override;

  // The text window's input in and out of Ruby Mode (PaneEventHandler).
  bool PaneEvent(QEvent* event) override { return PaneInput(event, false); }
  // In Ruby Mode the selection goes out as plain text and as HTML with its readings.
  QMimeData* SelectionMimeData() override;
  // The Verify pane's input.
  bool VerifyPaneEvent(QEvent* event) { return PaneInput(event, true); }

  // The entry under the caret becomes current (and its row selected); none: no current one.
  RubyEntry* MakeCurrentAtCaret();
  RubyEntry* MakeCurrentAtVerifyCaret();
  // Asks again for, or deletes, the readings of the entries in the selection.
  void PronounceInSelection();
  void DeleteInSelection();
  void PronounceInVerifySelection();
  void DeleteInVerifySelection();

  // The Ruby Table.
  void ShowListPopup(const QPoint& screen_point);
  void SelectEntryOfTableRow(bool then_pronounce);
  void ListDelete();
  void ListClear();
  void ListPronunce();
  void BatchFill();

  // Phonic > Notate over the whole text or the selection (NotationWalk).
  void RunNotation();

  // Whether the event carries a local file (dropped files are opened).
  static bool IsFileDrop(QEvent* event);

 private:
  // How the text window and the Verify pane treat a key other than Shift in Ruby Mode, where
  // they refuse edits: the caret keys and C make the entry at the caret current, and only the
  // caret keys and Ctrl+C reach the window.
  struct RubyModeKey {
    bool makes_current;
    bool refused;
  };
  static RubyModeKey ClassifyRubyModeKey(const QKeyEvent& key);
  // The input of either pane; each is one step of the history.
  bool PaneInput(QEvent* event, bool verify);
  bool KeyInRubyMode(QKeyEvent* key, bool verify);
  bool TextPaneInput(QEvent* event);
  bool VerifyPaneInput(QEvent* event);
  bool ShortcutWins(QEvent* event);
  bool AnnotationAttempt();
  void ShowTextPopup(const QPoint& screen_point, bool verify_pane);
  RubyEntry* MakeCurrent(RubyEntry* entry);
  // Walks the entries in the Verify pane's selection, each made current with the caret after
  // it; `act` answers the entry's length in the pane afterwards, none when it did nothing.
  void WalkVerifySelection(const std::function<std::optional<std::int32_t>(RubyEntry&)>& act);
  // Asks for the entry's reading again and commits the answer; false when none was given.
  bool Repronounce(RubyEntry& entry, QWidget* owner, ReadingSource source);

  WindowHost& host_;
  Document& document_;
  TextWindow& text_;
  AnnotationMarks& marks_;
  Pronouncer& pronouncer_;
  RubyModeOptions& options_;
  QMenu& text_menu_;
  QMenu& list_menu_;
  bool drag_guard_ = false;
  std::unique_ptr<NotationWalk> walk_;
};

}  // namespace orvi
