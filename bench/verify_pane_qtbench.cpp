// The Verify pane kept up to date one change at a time: a lyric of 2,000 runs, the pane opened
// over 1,000 entries, then 1,000 more annotations, 1,000 new readings and 1,000 deletions
// while it is open. Prints the time of each step; the pane's text is checked against the
// verify text built from scratch at the end.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_prompter.h"
#include "editor/app/main_window.h"
#include "editor/app/prompter.h"
#include "editor/app/pronunce_dialog.h"
#include "editor/app/qt_text.h"
#include "editor/app/verify_pane.h"
#include "editor/core/export_generator.h"

namespace {

// Answers every Pronunce dialog with a reading of three kana.
class ReadingPrompter : public BenchPrompter {
 public:
  int RunDialog(QDialog& dialog) override {
    if (auto* p = qobject_cast<orvi::PronunceDialog*>(&dialog)) {
      p->kana_edit()->setText(QStringLiteral("よみか"));
      p->ok_button()->click();
    }
    return dialog.result();
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  constexpr int kRuns = 2000;

  ReadingPrompter prompter;
  orvi::MainWindow window(&prompter, nullptr);
  window.resize(1000, 700);
  window.show();
  app.processEvents();

  // Runs of two kanji between kana, five runs to a line.
  QString lyric;
  std::vector<int> starts;
  for (int k = 0; k < kRuns; ++k) {
    starts.push_back(static_cast<int>(lyric.size()));
    lyric += QStringLiteral("夜空の");
    if (k % 5 == 4) lyric += u'\n';
  }
  window.LoadText(lyric);
  window.Dispatch(orvi::Command::RubyMode);
  const auto per = [](QElapsedTimer& t, int n) { return t.nsecsElapsed() / 1e6 / n; };
  QElapsedTimer timer;
  timer.start();
  for (int k = 0; k < kRuns; k += 2) window.AnnotateRange(starts[k], starts[k] + 2, u"よぞら");
  std::printf("annotation with Verify closed: %.3f ms each (%d)\n", per(timer, kRuns / 2),
              kRuns / 2);

  timer.restart();
  window.Dispatch(orvi::Command::Verify);
  app.processEvents();
  std::printf("open Verify over %d entries: %.1f ms\n", window.list().total_count(),
              timer.nsecsElapsed() / 1e6);

  timer.restart();
  for (int k = 1; k < kRuns; k += 2) window.AnnotateRange(starts[k], starts[k] + 2, u"よぞら");
  std::printf("annotation with Verify open: %.3f ms each (%d)\n", per(timer, kRuns / 2),
              kRuns / 2);

  // The command on every other run from `first`, the caret in the run.
  orvi::TextWindow* text = window.text_window();
  const auto at_every_other_run = [&](int first, orvi::Command command) {
    for (int k = first; k < kRuns; k += 2) {
      text->SetSelection(starts[k], starts[k]);
      window.Dispatch(command);
    }
  };
  timer.restart();
  at_every_other_run(0, orvi::Command::PronounceAnnotation);
  std::printf("new reading with Verify open (Pronunce dialog included): %.3f ms each (%d)\n", per(timer, kRuns / 2),
              kRuns / 2);

  timer.restart();
  at_every_other_run(1, orvi::Command::DeleteAnnotation);
  std::printf("deletion with Verify open: %.3f ms each (%d)\n", per(timer, kRuns / 2),
              kRuns / 2);

  QString expected = orvi::ToQString(orvi::MakeVerifyText(text->WholeText(), window.list()));
  expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  const bool same = window.verify_pane()->toPlainText() == expected;
  std::printf("pane text equals the verify text built afresh: %s (%d entries left)\n",
              same ? "yes" : "NO", window.list().total_count());
  return same ? 0 : 1;
}
