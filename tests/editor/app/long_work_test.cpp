// Long work in the window, continued: Open and Verify given up through their progress, the time the
// user takes to answer Pronunce kept out of Notate's half second, and the marks a Notate walk
// leaves (one emphasised run, every entry's colour, one row per entry).

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include "editor/app/annotation_marks.h"
#include "editor/app/candidates.h"
#include "editor/app/go_to_dialog.h"
#include "editor/app/main_window.h"
#include "editor/app/pronunce_dialog.h"
#include "editor/app/ruby_table.h"
#include "editor/app/text_window.h"
#include "editor/app/verify_pane.h"
#include "editor/app/work_progress.h"
#include "fakes.h"
#include "main_window_fixture.h"

using namespace orvi;
using namespace orvi::testing;

namespace {

// Uninstalls the progress hook whatever happens in the test.
struct HookGuard {
  ~HookGuard() { WorkProgress::hook() = nullptr; }
};

bool Emphasised(const QTextCharFormat& format) {
  return format.fontWeight() == QFont::Bold && format.fontUnderline();
}

// Marks every line's first character.
class FirstCharacters : public MarkSource {
 public:
  void MarksOf(const QTextBlock& block, QList<QTextLayout::FormatRange>& marks) override {
    const QString text = block.text();
    for (qsizetype start = 0; start < text.size();) {
      qsizetype end = text.indexOf(QChar::LineSeparator, start);
      if (end < 0) end = text.size();
      if (end > start) marks.append({static_cast<int>(start), 1, AnnotatedFormat()});
      start = end + 1;
    }
  }
};

}  // namespace

class LongWorkTest : public QObject {
  Q_OBJECT

 private slots:
  // A paint marks the lines on screen, not the whole text, wherever the view stands.
  void MarksAreMadeForTheLinesOnScreenOnly() {
    constexpr int kLines = 3000;
    TextWindow window;
    FirstCharacters source;
    window.set_mark_source(&source);
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QStringList lines;
    for (int i = 0; i < kLines; ++i) lines << QStringLiteral("line %1").arg(i);
    window.ReplaceText(lines.join(u'\n'));
    window.viewport()->repaint();
    const auto shown = window.extraSelections().size();
    QVERIFY(shown > 0);
    QVERIFY2(shown < 100, qPrintable(QString::number(shown)));
    QCOMPARE(window.FormatAt(0).foreground().color(), kAnnotated);
    QCOMPARE(window.FormatAt(1).foreground().color(), QColor(Qt::black));
    // Far down the text, off screen: marked all the same when asked.
    const int far = window.LineStart(kLines - 1);
    QCOMPARE(window.FormatAt(far).foreground().color(), kAnnotated);

    // At the end of the text: the last lines are marked, still no more than a screenful.
    window.PutCaret(window.TextLength());
    window.ensureCursorVisible();
    window.viewport()->repaint();
    const auto at_end = window.extraSelections();
    QVERIFY(!at_end.isEmpty());
    QVERIFY(at_end.size() < 100);
    QCOMPARE(at_end.last().cursor.position(), far + 1);
    window.set_mark_source(nullptr);
  }

  // Cancel of Verify's progress leaves no pane, the menus and the panes' places as they were;
  // Verify then opens as usual.
  void VerifyCancelLeavesTheWindowAsItWas() {
    HookGuard guard;
    FakePrompter prompter;
    MainWindow window(&prompter, nullptr);
    window.resize(800, 600);
    window.show();
    QApplication::clipboard()->setText(QString::fromUtf8(
        "<ruby><rb>青空</rb><rt>あおぞら</rt></ruby>の<ruby><rb>下</rb><rt>した</rt></ruby>"));
    window.Dispatch(Command::ImportFromClipboard);
    QCOMPARE(window.list().total_count(), 2);
    const QRect text_place = window.text_window()->geometry();
    QStringList menus_before;
    for (QAction* menu : window.menuBar()->actions()) {
      if (menu->isVisible()) menus_before << menu->text();
    }

    int steps = 0;
    WorkProgress::hook() = [&](std::int64_t, std::int64_t) {
      ++steps;
      return true;  // the user cancels as soon as the work asks
    };
    window.Dispatch(Command::Verify);
    QVERIFY(steps > 0);
    QVERIFY(window.verify_pane() == nullptr);
    QStringList menus_after;
    for (QAction* menu : window.menuBar()->actions()) {
      if (menu->isVisible()) menus_after << menu->text();
    }
    QCOMPARE(menus_after, menus_before);
    QCOMPARE(window.text_window()->geometry(), text_place);
    QCOMPARE(window.list().total_count(), 2);

    WorkProgress::hook() = nullptr;
    window.Dispatch(Command::Verify);
    QVERIFY(window.verify_pane() != nullptr);
    QCOMPARE(window.verify_pane()->toPlainText(), QString::fromUtf8("あおぞらのした"));
    // Each reading in the annotated colour, the text between them plain.
    QCOMPARE(window.verify_pane()->FormatAt(0).foreground().color(), kAnnotated);
    QCOMPARE(window.verify_pane()->FormatAt(3).foreground().color(), kAnnotated);
    QCOMPARE(window.verify_pane()->FormatAt(4).foreground().color(), QColor(Qt::black));
    QCOMPARE(window.verify_pane()->FormatAt(5).foreground().color(), kAnnotated);
    QCOMPARE(prompter.unexpected, 0);
  }

  // Cancel while a file's text goes in puts back the text, its readings, their colours, the
  // room above the lines, the caret, the title and the history; opening then works as usual.
  void OpenCancelLeavesTheDocumentAsItWas() {
    HookGuard guard;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("other.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QString other = QString::fromUtf8("星の歌\n月の光");
    file.write("\xFF\xFE", 2);  // UTF-16 with its signature: no encoding question
    file.write(reinterpret_cast<const char*>(other.utf16()), other.size() * 2);
    file.close();

    FakePrompter prompter;
    MainWindow window(&prompter, nullptr);
    window.show();
    QApplication::clipboard()->setText(QString::fromUtf8(
        "<ruby><rb>青空</rb><rt>あおぞら</rt></ruby>の<ruby><rb>下</rb><rt>した</rt></ruby>"));
    window.Dispatch(Command::ImportFromClipboard);
    TextWindow& text = *window.text_window();
    text.SetSelection(1, 3);
    const std::u16string text_before = text.WholeText();
    const QString title_before = window.windowTitle();
    const int room_before = text.room();
    QVERIFY(room_before > 0);  // Ruby Mode: room above the lines for the readings

    prompter.answers = {Prompter::Answer::Ok};  // the text and its readings may go
    prompter.files = {path};
    WorkProgress::hook() = [](std::int64_t, std::int64_t) { return true; };  // Cancel
    window.Dispatch(Command::Open);
    QCOMPARE(text.WholeText(), text_before);
    QCOMPARE(window.list().total_count(), 2);
    QCOMPARE(window.table()->rowCount(), 2);
    QCOMPARE(text.FormatAt(0).foreground().color(), kAnnotated);
    QCOMPARE(text.FormatAt(2).foreground().color(), QColor(Qt::black));
    QCOMPARE(text.room(), room_before);
    QCOMPARE(text.SelectionStart(), 1);
    QCOMPARE(text.SelectionEnd(), 3);
    QCOMPARE(window.windowTitle(), title_before);
    QVERIFY(window.ruby_mode());
    // The import is still the one step Undo takes back.
    window.Dispatch(Command::Undo);
    QVERIFY(window.list().empty());
    window.Dispatch(Command::Redo);
    QCOMPARE(window.list().total_count(), 2);

    WorkProgress::hook() = nullptr;
    prompter.answers = {Prompter::Answer::Ok};
    prompter.files = {path};
    window.Dispatch(Command::Open);
    QCOMPARE(text.WholeText(), other.toStdU16String().replace(3, 1, u"\r\n"));
    QVERIFY(window.list().empty());
    QCOMPARE(window.table()->rowCount(), 0);
    QVERIFY(!window.ruby_mode());
    QCOMPARE(prompter.unexpected, 0);
  }

  // In Manual every run is asked; the seconds the user takes to answer are not the walk's,
  // so a quick walk never shows the progress dialog however slowly the answers come.
  void AnsweringPronunceDoesNotCountTowardsProgress() {
    HookGuard guard;
    DictionaryWindow opened;
    QVERIFY(opened.Open(QString::fromUtf8("海の風\n空の星\n山の花")));
    MainWindow& window = *opened.window;
    FakePrompter& prompter = opened.prompter;
    window.Dispatch(Command::ModeManual);
    constexpr int kRuns = 6;
    for (int i = 0; i < kRuns; ++i) {
      prompter.dialog_scripts.push_back([](PronunceDialog& dialog) {
        QThread::msleep(WorkProgress::kShowAfterMs / 3);  // the user thinks it over
        dialog.kana_edit()->setText(QString::fromUtf8("よみ"));
        dialog.ok_button()->click();
      });
    }
    bool dialog_seen = false;
    WorkProgress::hook() = [&](std::int64_t, std::int64_t) {
      for (auto* progress : window.findChildren<QProgressDialog*>()) {
        dialog_seen = dialog_seen || progress->isVisible();
      }
      return false;
    };
    window.Dispatch(Command::Notate);
    QCOMPARE(int(prompter.dialogs.size()), kRuns);
    QCOMPARE(window.list().total_count(), kRuns);
    QVERIFY(!dialog_seen);
    QCOMPARE(prompter.unexpected, 0);
  }

  // Going to the last line of a long text lays out the lines it shows and none of those it
  // passes, so it needs no progress; the same for the caret's moves to the end and back.
  void GoingFarLaysOutOnlyTheLinesShown() {
    HookGuard guard;
    FakePrompter prompter;
    MainWindow window(&prompter, nullptr);
    window.resize(800, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    constexpr int kLines = 20000;
    QStringList lines;
    for (int i = 0; i < kLines; ++i) lines << QStringLiteral("line %1").arg(i);
    window.LoadText(lines.join(u'\n'));
    bool progress_asked = false;
    WorkProgress::hook() = [&](std::int64_t, std::int64_t) {
      progress_asked = true;
      return true;
    };
    prompter.other_dialog_script = [](QDialog& dialog) {
      auto* go_to = qobject_cast<GoToDialog*>(&dialog);
      QVERIFY(go_to);
      go_to->line_edit()->setText(QString::number(kLines));
      go_to->ok_button()->click();
    };
    window.Dispatch(Command::GoTo);
    TextWindow& text = *window.text_window();
    const QTextDocument& document = *text.document();
    QCOMPARE(text.SelectionStart(), text.LineStart(kLines - 1));
    text.viewport()->repaint();
    QVERIFY(!progress_asked);
    const auto laid_out = [&](int line) {
      return document.findBlockByLineNumber(line).layout()->lineCount() > 0;
    };
    QVERIFY(laid_out(kLines - 1));
    QVERIFY(!laid_out(kLines / 2));
    QTest::keyClick(&text, Qt::Key_Home, Qt::ControlModifier);
    text.viewport()->repaint();
    QVERIFY(laid_out(0));
    QVERIFY(!laid_out(kLines / 2));
    QCOMPARE(prompter.unexpected, 0);
  }

  // After a walk only the run it rests on is bold and underlined; every entry is drawn in the
  // annotated colour and has its row. Undo takes the colours and rows away again.
  void NotateLeavesOneEmphasisedRunAndEveryMark() {
    const QString lyric = QString::fromUtf8("夜の海を見る\n遠い街の灯り\n明日の空");
    DictionaryWindow opened;
    QVERIFY(opened.Open(lyric));
    MainWindow& window = *opened.window;
    FakePrompter& prompter = opened.prompter;
    window.Dispatch(Command::Notate);
    TextWindow& text = *window.text_window();
    const int entries = window.list().total_count();
    QVERIFY(entries >= 6);
    QCOMPARE(window.table()->rowCount(), entries);
    int emphasised_runs = 0;
    bool in_run = false;
    for (int p = 0; p < text.TextLength(); ++p) {
      const bool covered = window.list().FindContaining(p) != nullptr;
      QCOMPARE(text.FormatAt(p).foreground().color() == kAnnotated, covered);
      const bool emphasised = Emphasised(text.FormatAt(p));
      if (emphasised && !in_run) ++emphasised_runs;
      in_run = emphasised;
    }
    QCOMPARE(emphasised_runs, 1);
    const RubyEntry* current = window.list().current();
    QVERIFY(current);
    QVERIFY(Emphasised(text.FormatAt(current->start)));
    QCOMPARE(window.table()->currentRow(), window.table()->RowOf(current->id, current->start));

    window.Dispatch(Command::Undo);
    QVERIFY(window.list().empty());
    QCOMPARE(window.table()->rowCount(), 0);
    for (int p = 0; p < text.TextLength(); ++p) {
      QVERIFY2(text.FormatAt(p).foreground().color() != kAnnotated, qPrintable(QString::number(p)));
    }
    QCOMPARE(prompter.unexpected, 0);
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  LongWorkTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "long_work_test.moc"
