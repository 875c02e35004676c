// A picture of the editor window at work, for looking at how it draws: a short lyric opened,
// notated (Ruby Mode shows the Ruby Table), its current entry bold and underlined (OUT-table.png), then
// the Verify pane open (OUT.png).
//
//   xvfb-run build/bench/window_snapshot [out.png]

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPixmap>
#include <cstdio>

#include "bench/bench_prompter.h"
#include "editor/app/candidates.h"
#include "editor/app/commands.h"
#include "editor/app/main_window.h"
#include "editor/app/text_window.h"

namespace {

class SnapshotPrompter : public BenchPrompter {
 public:
  int RunDialog(QDialog& dialog) override {
    dialog.accept();  // the encoding dialog takes what it proposes
    return dialog.result();
  }
};

// A made-up lyric of a few lines, enough to fill the top of the window.
constexpr char kLyric[] =
    "夜明けの海を見ていた\n"
    "遠い街の灯りが消えて\n"
    "静かな風に君の名前を呼ぶ\n"
    "\n"
    "明日の空は青く晴れて\n"
    "小さな花が道に咲く\n"
    "約束の場所で待っている\n";

// Lets the window finish what it queued, timers included (the status bar shows bursts of
// changes a moment later).
void Settle(orvi::MainWindow& window) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 200) QApplication::processEvents(QEventLoop::AllEvents, 20);
  window.repaint();
  QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("window.png");
  const QString path = QDir::temp().filePath(QStringLiteral("window_snapshot_lyric.txt"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return 1;
  file.write(kLyric);
  file.close();

  orvi::DictionaryCandidates dictionary;
  if (const orvi::TableStatus loaded = dictionary.Load(); !loaded.ok) {
    std::fprintf(stderr, "dictionary: %s\n", loaded.message.c_str());
  }
  SnapshotPrompter prompter;
  orvi::MainWindow window(&prompter, &dictionary);
  window.resize(1024, 768);
  window.show();
  Settle(window);
  prompter.next_file = path;
  window.Dispatch(orvi::Command::Open);
  window.Dispatch(orvi::Command::Notate);
  // The second line's first entry becomes current: bold and underlined, its row selected.
  window.text_window()->PutCaret(11);
  QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  QApplication::sendEvent(window.text_window(), &right);
  Settle(window);
  QString table_out = out;
  table_out.insert(out.endsWith(QStringLiteral(".png")) ? out.size() - 4 : out.size(),
                   QStringLiteral("-table"));
  bool saved = window.grab().save(table_out);
  // The Verify pane beside the text (it takes the table's place).
  window.Dispatch(orvi::Command::Verify);
  Settle(window);
  saved = window.grab().save(out) && saved;
  QFile::remove(path);
  std::printf("%s %s and %s\n", saved ? "saved" : "could not save", qPrintable(table_out),
              qPrintable(out));
  return saved ? 0 : 1;
}
