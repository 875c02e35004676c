// Drives the real editor window: types a long Japanese lyric through input-method commits, then
// makes 1,000 annotations the way a user does (select a run, release the button with Ctrl,
// accept the Pronunce dialog with the dictionary's best reading) and prints the time per step.
// Then, in a large window with 1,000 entries on screen, times typing and caret moves with every
// step painted, with the readings above the text shown and hidden (hidden is the window as it
// is without them), and times undoing and redoing a step of 1,000 entries.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/bench_prompter.h"
#include "editor/app/candidates.h"
#include "editor/app/main_window.h"
#include "editor/app/prompter.h"
#include "editor/app/pronunce_dialog.h"
#include "editor/app/reading_overlay.h"
#include "editor/app/ruby_table.h"

namespace {

// Accepts every Pronunce dialog as it opens, as a user pressing Enter would.
class AcceptingPrompter : public BenchPrompter {
 public:
  int dialogs = 0;
  int RunDialog(QDialog& dialog) override {
    ++dialogs;
    if (auto* p = qobject_cast<orvi::PronunceDialog*>(&dialog)) p->ok_button()->click();
    return dialog.result();
  }
};

struct Run {
  int start;
  int end;
};

}  // namespace

// Typing (outside Ruby Mode, where the text can change) and caret moves over 1,000 entries on
// screen (in Ruby Mode), each step painted at once, with the readings shown or hidden.
struct PaintedFigures {
  double typing_ms = 0;  // per line committed
  double caret_ms = 0;   // per key press and release, the whole viewport painted
  double caret_dirty_ms = 0;  // the same, painting what changed
  std::size_t marks = 0; // readings painted at the last paint
};

PaintedFigures TimePainted(QApplication& app, orvi::DictionaryCandidates& dictionary,
                           bool readings, bool time_undo) {
  constexpr int kLines = 25;
  constexpr int kPerLine = 40;
  AcceptingPrompter prompter;
  orvi::MainWindow window(&prompter, &dictionary);
  window.resize(2100, 1500);
  window.show();
  if (!readings) window.Dispatch(orvi::Command::ReadingsAboveText);
  app.processEvents();
  orvi::TextWindow* text = window.text_window();
  PaintedFigures figures;
  QElapsedTimer timer;

  // Typing: 25 lines of 40 two-kanji words with a kana between them.
  const char16_t* words[] = {u"日本", u"夜空", u"本当", u"気持", u"世界", u"未来", u"時間"};
  std::u16string lyric;
  timer.start();
  for (int line = 0; line < kLines; ++line) {
    std::u16string one;
    for (int k = 0; k < kPerLine; ++k) {
      one += words[(line + k) % 7];
      one += u'の';
    }
    one += u'\n';
    lyric += one;
    QInputMethodEvent commit(QString(), {});
    commit.setCommitString(QString::fromStdU16String(one));
    QApplication::sendEvent(text, &commit);
    text->viewport()->repaint();
  }
  figures.typing_ms = timer.nsecsElapsed() / 1e6 / kLines;

  // 1,000 entries with readings, then caret moves over them.
  window.Dispatch(orvi::Command::RubyMode);
  window.Dispatch(orvi::Command::RubyTable);  // the whole client area for the text
  const int line_length = kPerLine * 3 + 1;
  for (int line = 0; line < kLines; ++line) {
    for (int k = 0; k < kPerLine; ++k) {
      const int start = line * line_length + k * 3;
      window.list().FillBase(std::u16string_view(lyric).substr(start, 2));
      window.list().FillReading(u"よみかた");
      window.list().Insert(start, start + 2);
    }
  }
  window.RefreshMarks();
  app.processEvents();
  // 1,000 caret moves, each painted; answers the milliseconds per move.
  auto caret_moves = [&](const auto& paint) {
    text->PutCaret(0);
    timer.restart();
    for (int i = 0; i < 1000; ++i) {
      QKeyEvent press(QEvent::KeyPress, i % 2 ? Qt::Key_Down : Qt::Key_Right, Qt::NoModifier);
      QKeyEvent release(QEvent::KeyRelease, i % 2 ? Qt::Key_Down : Qt::Key_Right,
                        Qt::NoModifier);
      QApplication::sendEvent(text, &press);
      QApplication::sendEvent(text, &release);
      if (i % 50 == 49) text->PutCaret(0);
      paint();
    }
    return timer.nsecsElapsed() / 1e6 / 1000;
  };
  figures.caret_ms = caret_moves([&] { text->viewport()->repaint(); });
  figures.marks = text->painted_readings().size();
  // The same moves as the window paints them: only the regions that changed.
  text->PutCaret(0);
  app.processEvents();
  figures.caret_dirty_ms = caret_moves([&] { app.processEvents(); });

  if (time_undo) {
    // Undo and redo of the 1,000 entries as one step (a Clear).
    window.list().Clear();
    window.table()->RemoveAllRows();
    timer.restart();
    window.Dispatch(orvi::Command::Undo);
    const double undo_ms = timer.nsecsElapsed() / 1e6;
    timer.restart();
    window.Dispatch(orvi::Command::Redo);
    const double redo_ms = timer.nsecsElapsed() / 1e6;
    std::printf("undo of a Clear of %d entries: %.1f ms (table rows after: %d); redo: %.1f ms\n",
                kLines * kPerLine, undo_ms, window.table()->rowCount(), redo_ms);
  }
  return figures;
}

bool ReadingsOnScreen(QApplication& app, orvi::DictionaryCandidates& dictionary) {
  // Three rounds, hidden and shown in turn; the best of each, since the machine is shared.
  PaintedFigures hidden, shown;
  for (int round = 0; round < 3; ++round) {
    const PaintedFigures h = TimePainted(app, dictionary, false, false);
    const PaintedFigures s = TimePainted(app, dictionary, true, round == 0);
    const auto best = [round](PaintedFigures& into, const PaintedFigures& f) {
      if (round == 0) {
        into = f;
        return;
      }
      into.typing_ms = std::min(into.typing_ms, f.typing_ms);
      into.caret_ms = std::min(into.caret_ms, f.caret_ms);
      into.caret_dirty_ms = std::min(into.caret_dirty_ms, f.caret_dirty_ms);
    };
    best(hidden, h);
    best(shown, s);
  }
  std::printf("(best of 3 rounds)\n");
  std::printf("1,000 entries on screen, every step painted   readings hidden   readings shown\n");
  std::printf("  typing, per line of 120 code units, painted %8.3f ms       %8.3f ms\n",
              hidden.typing_ms, shown.typing_ms);
  std::printf("  caret move with highlight, per key          %8.3f ms       %8.3f ms\n",
              hidden.caret_ms, shown.caret_ms);
  std::printf("  the same, painting only what changed        %8.3f ms       %8.3f ms\n",
              hidden.caret_dirty_ms, shown.caret_dirty_ms);
  std::printf("  readings painted at the last paint          %8zu          %8zu\n", hidden.marks,
              shown.marks);
  return hidden.marks == 0 && shown.marks >= 1000;
}

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  constexpr int kAttempts = 1000;

  orvi::DictionaryCandidates dictionary;
  QElapsedTimer timer;
  timer.start();
  const orvi::TableStatus loaded = dictionary.Load();
  std::printf("dictionary load: %.1f ms (%s)\n", timer.nsecsElapsed() / 1e6,
              loaded ? "ok" : loaded.message.c_str());

  // ORVI_BENCH_SCREEN_ONLY=1 runs only the part with 1,000 entries on screen (for profiling).
  if (qEnvironmentVariableIsSet("ORVI_BENCH_SCREEN_ONLY")) {
    return ReadingsOnScreen(app, dictionary) ? 0 : 1;
  }
  AcceptingPrompter prompter;
  orvi::MainWindow window(&prompter, &dictionary);
  window.resize(1000, 700);
  window.show();
  app.processEvents();

  // A lyric of kanji runs between kana, four runs to a line.
  const char16_t* words[] = {u"日本", u"夜空", u"本当", u"気持", u"世界", u"未来", u"時間",
                             u"季節", u"約束", u"言葉", u"笑顔", u"涙",   u"青空", u"花火"};
  const char16_t* joins[] = {u"の", u"を", u"に", u"と"};
  std::u16string lyric;
  std::vector<Run> runs;
  int offset = 0;
  for (int k = 0; static_cast<int>(runs.size()) < kAttempts; ++k) {
    const std::u16string word = words[k % 14];
    runs.push_back({offset, offset + static_cast<int>(word.size())});
    lyric += word;
    lyric += joins[k % 4];
    offset += static_cast<int>(word.size()) + 1;
    if (k % 4 == 3) {
      lyric += u'\n';
      ++offset;
    }
  }

  // Typing: one input-method commit per line, as a Japanese input method delivers text.
  orvi::TextWindow* text = window.text_window();
  timer.restart();
  std::size_t line_start = 0;
  int commits = 0;
  while (line_start < lyric.size()) {
    std::size_t line_end = lyric.find(u'\n', line_start);
    if (line_end == std::u16string::npos) line_end = lyric.size() - 1;
    const QString line = QString::fromUtf16(lyric.data() + line_start,
                                            static_cast<qsizetype>(line_end - line_start + 1));
    QInputMethodEvent commit(QString(), {});
    commit.setCommitString(line);
    QApplication::sendEvent(text, &commit);
    ++commits;
    line_start = line_end + 1;
  }
  app.processEvents();
  const double typing_ms = timer.nsecsElapsed() / 1e6;
  std::printf("typing: %d lines, %zu code units in %.1f ms (%.3f ms per line)\n", commits,
              lyric.size(), typing_ms, typing_ms / commits);

  window.Dispatch(orvi::Command::RubyMode);
  app.processEvents();

  QWidget* viewport = text->viewport();
  timer.restart();
  for (const Run& run : runs) {
    text->SetSelection(run.start, run.end);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), viewport->mapToGlobal(QPointF(5, 5)),
                        Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
    QApplication::sendEvent(viewport, &release);
  }
  app.processEvents();
  const double annotate_ms = timer.nsecsElapsed() / 1e6;

  const int made = window.list().total_count();
  std::printf("annotation attempts: %d, entries made: %d, dialogs: %d, filled: %d, rows: %d\n",
              kAttempts, made, prompter.dialogs, window.list().filled_count(),
              window.table()->rowCount());
  std::printf("time per annotation attempt: %.3f ms (goal: under 5 ms)\n", annotate_ms / kAttempts);

  // Walking the caret over the annotated text (each key release highlights the run).
  timer.restart();
  text->PutCaret(0);
  for (int i = 0; i < 1000; ++i) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(text, &press);
    QApplication::sendEvent(text, &release);
  }
  app.processEvents();
  std::printf("caret move with highlight: %.3f ms per key\n", timer.nsecsElapsed() / 1e6 / 1000);

  const bool screen_ok = ReadingsOnScreen(app, dictionary);
  return made == kAttempts && screen_ok ? 0 : 1;
}
