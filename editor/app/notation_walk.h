#pragma once

// Phonic > Notate in the window: runs the notation walk over the text window's text and shows
// what it does (the walked run bold and underlined, the caret, the new entries' colours and
// rows, the Pronunce questions), with progress and Cancel once it takes a while. The walk's
// marks go to the window once, where it rests or before a question, never once per run.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "editor/core/notation.h"

namespace orvi {

class AnnotationMarks;
class Document;
class Pronouncer;
class TextWindow;
class WindowHost;
class WorkProgress;
struct RubyModeOptions;

class NotationWalk : public NotationView {
 public:
  // `make_current_at_caret` makes the entry at the caret current, as a caret key does.
  NotationWalk(WindowHost& host, std::function<void()> make_current_at_caret,
               AnnotationMarks& marks, Pronouncer& pronouncer, const RubyModeOptions& options);
  ~NotationWalk() override;

  // Notates the whole text or the selection, as the options say; Cancel takes back everything
  // the walk did.
  void Run();

  // NotationView
  void SeriesStarted() override;
  void SeriesEnded() override;
  void SetHighlight(std::int32_t start, std::int32_t end, bool on) override;
  void PutCaret(std::int32_t p) override;
  void ColourAnnotated(std::int32_t start, std::int32_t end) override;
  PronunceAnswer AskPronunce(std::u16string_view run, CandidateSet& candidates) override;
  void MakeCurrentAt(std::int32_t p) override;
  bool CancelRequested(std::int32_t position, std::int32_t length) override;

 private:
  using Range = std::pair<std::int32_t, std::int32_t>;
  // Between these two the walk's caret, highlight and table rows are only noted; Show puts
  // them in the window.
  void Hold();
  void Show();

  WindowHost& host_;
  std::function<void()> make_current_at_caret_;
  Document& document_;
  TextWindow& text_;
  AnnotationMarks& marks_;
  Pronouncer& pronouncer_;
  const RubyModeOptions& options_;
  bool held_ = false;
  std::int32_t caret_ = -1;      // where the caret goes when shown; -1: stays
  Range highlight_{-1, -1};      // the walked run, to be shown bold and underlined
  Range shown_highlight_{-1, -1};  // the one the window shows
  std::unique_ptr<WorkProgress> progress_;
};

}  // namespace orvi
