// The Verify pane over a long text while a burst of entries comes (as Ruby All from the Find
// dialog adds them while the pane is open): a made-up lyric of about 10 MB in UTF-16, 50,000
// entries added in text order, then 2,000 at random places, each burst timed with the pane
// open and closed; the pane's share is the difference. The pane's text is checked against the
// verify text built from scratch at the end.
//
//   verify_burst_bench [LINES] [ENTRIES]

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "editor/app/qt_text.h"
#include "editor/app/text_window.h"
#include "editor/app/verify_pane.h"
#include "editor/core/document.h"
#include "editor/core/export_generator.h"

namespace {

struct Burst {
  double in_order_s = 0;
  double random_s = 0;
  bool same = true;
};

// Annotates the runs at `order` in `text` (each two kanji long) one at a time, in one step of
// the history as Ruby All does; with `open`, a Verify pane follows them.
Burst Run(const QString& lyric, const std::vector<int>& runs, int in_order, bool open) {
  orvi::TextWindow text;
  text.resize(600, 700);
  text.show();
  text.ReplaceText(lyric);
  orvi::Document document;
  std::unique_ptr<orvi::VerifyPane> pane;
  if (open) {
    pane = std::make_unique<orvi::VerifyPane>(nullptr, document, text,
                                              [](QEvent*) { return false; });
    pane->resize(600, 700);
    pane->show();
    pane->Build();
    QApplication::processEvents();
  }
  const auto annotate = [&](int start) {
    const std::u16string base(u"夜空");
    document.Annotate(start, start + 2, base, u"よぞら", std::nullopt);
  };
  Burst burst;
  QElapsedTimer timer;
  {
    orvi::Document::Step step(document.history());
    timer.start();
    for (int k = 0; k < in_order; ++k) annotate(runs[static_cast<std::size_t>(k)]);
    QApplication::processEvents();
    burst.in_order_s = timer.nsecsElapsed() / 1e9;
  }
  {
    // The rest of the runs in a shuffled order.
    std::vector<int> rest(runs.begin() + in_order, runs.end());
    QRandomGenerator random(11);
    for (std::size_t i = rest.size(); i > 1; --i) {
      std::swap(rest[i - 1], rest[static_cast<std::size_t>(random.bounded(static_cast<int>(i)))]);
    }
    orvi::Document::Step step(document.history());
    timer.restart();
    for (int start : rest) annotate(start);
    QApplication::processEvents();
    burst.random_s = timer.nsecsElapsed() / 1e9;
  }
  if (pane) {
    QString expected = orvi::ToQString(orvi::MakeVerifyText(text.WholeText(), document.list()));
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    burst.same = pane->toPlainText() == expected;
  }
  return burst;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int lines = argc > 1 ? std::atoi(argv[1]) : 240000;
  const int entries = argc > 2 ? std::atoi(argv[2]) : 50000;
  constexpr int kRandom = 2000;

  // Lines of about twenty units, each with a run of 夜空 at its start.
  QString lyric;
  std::vector<int> starts;
  for (int i = 0; i < lines; ++i) {
    starts.push_back(static_cast<int>(lyric.size()));
    lyric += QStringLiteral("夜空に光る星を見ていた歌 %1\n").arg(i % 1000, 3, 10, QChar(u'0'));
  }
  // The in-order entries spread over the whole text, then the random ones on other lines.
  std::vector<int> runs;
  const int step = std::max(1, lines / entries);
  for (int k = 0; k < entries && k * step < lines; ++k) runs.push_back(starts[k * step]);
  const int in_order = static_cast<int>(runs.size());
  for (int k = 0; k < kRandom && k * step + 1 < lines; ++k) runs.push_back(starts[k * step + 1]);

  std::printf("text: %d lines, %.1f MB in UTF-16; %d entries in text order, then %d at random\n",
              lines, lyric.size() * 2 / 1e6, in_order, static_cast<int>(runs.size()) - in_order);
  const Burst closed = Run(lyric, runs, in_order, false);
  const Burst open = Run(lyric, runs, in_order, true);
  std::printf("%-22s %12s %12s %14s\n", "burst", "closed s", "open s", "pane us/entry");
  std::printf("%-22s %12.3f %12.3f %14.2f\n", "in text order", closed.in_order_s, open.in_order_s,
              (open.in_order_s - closed.in_order_s) * 1e6 / in_order);
  std::printf("%-22s %12.3f %12.3f %14.2f\n", "at random places", closed.random_s, open.random_s,
              (open.random_s - closed.random_s) * 1e6 / kRandom);
  std::printf("pane text equals the verify text built afresh: %s\n", open.same ? "yes" : "NO");
  return open.same ? 0 : 1;
}
