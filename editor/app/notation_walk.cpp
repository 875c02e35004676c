#include "editor/app/notation_walk.h"

#include <QTextCursor>

#include "editor/app/annotation_marks.h"
#include "editor/app/candidates.h"
#include "editor/app/prompter.h"
#include "editor/app/pronouncer.h"
#include "editor/app/ruby_mode_options.h"
#include "editor/app/ruby_table.h"
#include "editor/app/text_window.h"
#include "editor/app/window_host.h"
#include "editor/app/work_progress.h"
#include "editor/core/document.h"

namespace orvi {

NotationWalk::NotationWalk(WindowHost& host, std::function<void()> make_current_at_caret,
                           AnnotationMarks& marks, Pronouncer& pronouncer,
                           const RubyModeOptions& options)
    : host_(host),
      make_current_at_caret_(std::move(make_current_at_caret)),
      document_(host.document()),
      text_(*host.text_window()),
      marks_(marks),
      pronouncer_(pronouncer),
      options_(options) {}

NotationWalk::~NotationWalk() = default;

void NotationWalk::Run() {
  CandidateProvider* provider = pronouncer_.candidates();
  const ReadingDictionary* dictionary = provider ? provider->dictionary() : nullptr;
  Prompter* prompter = host_.prompter();
  if (!dictionary) {
    prompter->Ask(host_.host_widget(), QStringLiteral("The reading dictionary is not loaded."),
                  Prompter::Buttons::Ok, Prompter::Icon::Warning);
    return;
  }
  if (options_.notation_mode == NotationMode::Auto && !dictionary->lattice_tried) {
    // The word lattice Auto reads with is loaded on the first Auto notation; without it Auto
    // walks the reading tables as before.
    if (const TableStatus& loaded = dictionary->EnsureLattice(); !loaded) {
      prompter->Ask(host_.host_widget(),
                    QStringLiteral("The reading dictionary could not be loaded (%1). "
                                   "Auto Hint will offer no readings.")
                        .arg(QString::fromStdString(loaded.message)),
                    Prompter::Buttons::Ok, Prompter::Icon::Warning);
    }
  }
  NotationRequest request;
  request.scope = options_.notation_scope;
  request.mode = options_.notation_mode;
  request.selection_start = text_.SelectionStart();
  request.selection_end = text_.SelectionEnd();
  request.user_readings = provider->user_readings();
  // A reading answered in the walk's Pronunce dialog is one set by hand, as anywhere else.
  request.answered = [this](const RubyEntry& entry) {
    document_.NotifyReadingSetByHand(entry, ReadingSource::Pronunce);
  };
  document_.MakeCurrent(nullptr);
  // Cancel takes back everything the walk did: the entries, their ids and the caret.
  Document::Step step(document_.history());
  const std::size_t mark = document_.history().open_change_count();
  const std::int32_t counter = document_.list().counter();
  const bool unexported = document_.annotations_unexported();
  const std::int32_t anchor = text_.textCursor().anchor();
  const std::int32_t position = text_.textCursor().position();
  progress_ = std::make_unique<WorkProgress>(host_.host_widget(), QStringLiteral("Notating..."));
  const NotationOutcome outcome =
      Notate(*dictionary, text_.WholeText(), document_.list(), request, *this);
  progress_.reset();
  if (!outcome.cancelled) return;
  document_.MakeCurrent(nullptr);
  QTextCursor edit(text_.document());
  edit.beginEditBlock();
  document_.RollBack(mark, counter);
  edit.endEditBlock();
  if (shown_highlight_.first >= 0) {
    marks_.SetEmphasis(shown_highlight_.first, shown_highlight_.second, false);
  }
  highlight_ = shown_highlight_ = {-1, -1};
  document_.set_annotations_unexported(unexported);
  text_.SetSelection(anchor, position);
  make_current_at_caret_();
}

void NotationWalk::SeriesStarted() {
  pronouncer_.BeginSeries();
  highlight_ = shown_highlight_ = {-1, -1};
  Hold();
}

void NotationWalk::SeriesEnded() {
  Show();
  pronouncer_.EndSeries();
}

void NotationWalk::Hold() {
  if (held_) return;
  held_ = true;
  if (RubyTable* table = host_.table()) table->BeginBatch();
}

void NotationWalk::Show() {
  if (!held_) return;
  held_ = false;
  // The emphasis is a format of the text: changing it lays the text out again, so it moves
  // once, from where the window shows it to where the walk is.
  if (highlight_ != shown_highlight_) {
    if (shown_highlight_.first >= 0) {
      marks_.SetEmphasis(shown_highlight_.first, shown_highlight_.second, false);
    }
    if (highlight_.first >= 0) marks_.SetEmphasis(highlight_.first, highlight_.second, true);
    shown_highlight_ = highlight_;
  }
  if (caret_ >= 0) {
    text_.PutCaret(caret_);
    caret_ = -1;
  }
  if (RubyTable* table = host_.table()) table->EndBatch();
}

bool NotationWalk::CancelRequested(std::int32_t position, std::int32_t length) {
  return progress_ && !progress_->Step(position, length);
}

void NotationWalk::SetHighlight(std::int32_t start, std::int32_t end, bool on) {
  if (on) {
    highlight_ = {start, end};
  } else if (highlight_ == Range{start, end}) {
    highlight_ = {-1, -1};
  }
  if (!held_) Show();
}

void NotationWalk::PutCaret(std::int32_t p) {
  if (held_) {
    caret_ = p;
  } else {
    text_.PutCaret(p);
  }
}

void NotationWalk::ColourAnnotated(std::int32_t start, std::int32_t end) {
  marks_.ColourRun(start, end);
}

PronunceAnswer NotationWalk::AskPronunce(std::u16string_view run, CandidateSet& candidates) {
  // The question shows the text as the walk left it: the run bold and underlined, the caret
  // at it, its row in the table; the walk holds its marks again after the answer.
  const bool in_walk = held_;
  Show();
  std::vector<std::u16string> best_first;
  while (const std::u16string* reading = candidates.TakeBest()) best_first.push_back(*reading);
  Pronouncer::Candidates offered;
  if (!best_first.empty()) offered = std::move(best_first);
  std::optional<std::u16string> reading =
      pronouncer_.Ask(host_.host_widget(), std::u16string(run), {}, std::move(offered));
  PronunceAnswer answer;
  if (reading) {
    answer.kind = PronunceAnswer::Kind::Accepted;
    answer.reading = std::move(*reading);
  } else {
    answer.kind =
        pronouncer_.stopped() ? PronunceAnswer::Kind::Stopped : PronunceAnswer::Kind::Cancelled;
  }
  // The time the user took to answer is not the walk's: progress shows only once the walk
  // itself has taken a while since the answer.
  if (progress_) progress_->Restart();
  if (in_walk) Hold();
  return answer;
}

void NotationWalk::MakeCurrentAt(std::int32_t p) {
  text_.PutCaret(p);
  make_current_at_caret_();
}

}  // namespace orvi
