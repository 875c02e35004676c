// The Verify pane's own view: its lines level with the text window's, the caret, selection and
// Copy from the keyboard and the mouse, a long text changed one entry at a time, and a long
// text shown without laying out the lines off screen.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <string>

#include "editor/app/annotation_marks.h"
#include "editor/app/line_text.h"
#include "editor/app/main_window.h"
#include "editor/app/qt_text.h"
#include "editor/app/verify_pane.h"
#include "editor/core/export_generator.h"
#include "fakes.h"
#include "main_window_fixture.h"

using namespace orvi;
using namespace orvi::testing;

namespace {

using Keys = QList<QKeyCombination>;

// Lines of a made-up lyric: lines whose verify text is kana alone between lines with Latin
// letters and digits, whose characters come from fonts of different heights.
QString ManyLines(int count) {
  QStringList lines;
  for (int i = 0; i < count; ++i) {
    lines << (i % 3 == 0 ? QStringLiteral("夜空にひかるほし") : QStringLiteral("夜空の歌 %1").arg(i));
  }
  return lines.join(u'\n');
}

}  // namespace

class LineViewTest : public MainWindowFixture<> {
  Q_OBJECT

 private:
  VerifyPane* pane() { return window_->verify_pane(); }

  QRect TextCaret(int offset) {
    QTextCursor c(text()->document());
    c.setPosition(offset);
    return text()->cursorRect(c);
  }
  int TextLineStart(int line) { return text()->LineStart(line); }

  // Every line on screen starts at the same height in both panes.
  void ExpectLevelLines() {
    const int first = text()->verticalScrollBar()->value();
    QCOMPARE(pane()->verticalScrollBar()->value(), first);
    for (int line = first; line < first + 12; ++line) {
      const int p = TextLineStart(line);
      QCOMPARE(pane()->CaretRect(window_->list().ToVerifyOffset(p)).top(), TextCaret(p).top());
    }
  }

  // The verify text of the lyric with 夜空 read よぞら on every line.
  void OpenManyLines(int count) {
    window_->LoadText(ManyLines(count));
    window_->Dispatch(Command::RubyMode);
    for (int line = 0; line < count; ++line) {
      const int p = TextLineStart(line);
      QVERIFY(window_->AnnotateRange(p, p + 2, u"よぞら"));
    }
    window_->Dispatch(Command::Verify);
    QVERIFY(pane());
  }

  // 日本の夜空 / sing a song / 星の歌 with 日本 and 星 read.
  void OpenThreeLines() {
    window_->LoadText(QStringLiteral("日本の夜空\nsing a song\n星の歌"));
    window_->Dispatch(Command::RubyMode);
    QVERIFY(window_->AnnotateRange(0, 2, u"にほん"));
    QVERIFY(window_->AnnotateRange(18, 19, u"ほし"));
    window_->Dispatch(Command::Verify);
    QCOMPARE(pane()->toPlainText(), QStringLiteral("にほんの夜空\nsing a song\nほしの歌"));
  }

 private slots:
  void init() { MakeWindow(false, Wait::Exposed, QSize(900, 600)); }
  void cleanup() { CloseWindow(); }

  // Scrolled from either pane, to the top (where the text sits a margin lower), one line down,
  // the middle and the end, the lines stand level and the scroll ranges agree.
  void LinesStayLevelScrolledFromEitherPane() {
    OpenManyLines(300);
    QScrollBar* theirs = text()->verticalScrollBar();
    QScrollBar* mine = pane()->verticalScrollBar();
    QCOMPARE(mine->maximum(), theirs->maximum());
    QCOMPARE(mine->pageStep(), theirs->pageStep());
    ExpectLevelLines();
    for (int value : {1, 150, theirs->maximum() - 1}) {
      theirs->setValue(value);
      ExpectLevelLines();
    }
    for (int value : {57, 0, 2}) {
      mine->setValue(value);
      QCOMPARE(theirs->value(), value);
      ExpectLevelLines();
    }
  }

  // Opened beside a text scrolled to the right, the pane shows the same columns.
  void OpensAtTheTextWindowsHorizontalPlace() {
    window_->LoadText(QStringLiteral("夜空") + QString(300, u'あ') + QStringLiteral("\n星"));
    window_->Dispatch(Command::RubyMode);
    QVERIFY(window_->AnnotateRange(0, 2, u"よぞ"));
    text()->horizontalScrollBar()->setValue(200);
    window_->Dispatch(Command::Verify);
    QCOMPARE(pane()->horizontalScrollBar()->value(), 200);
    QTest::qWait(50);  // the caret put at opening does not scroll it back
    QCOMPARE(pane()->horizontalScrollBar()->value(), 200);
  }

  // Keys from a caret position, with Shift: the selection, and what Copy puts on the
  // clipboard, is the verify text.
  void KeysSelectAndCopyTheVerifyText_data() {
    QTest::addColumn<int>("caret");
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<QString>("selected");
    const auto shift = [](Qt::Key key, Qt::KeyboardModifiers more = {}) {
      return QKeyCombination(Qt::ShiftModifier | more, key);
    };
    QTest::newRow("end of line") << 0 << Keys{shift(Qt::Key_End)} << QStringLiteral("にほんの夜空");
    QTest::newRow("two right") << 0 << Keys{shift(Qt::Key_Right), shift(Qt::Key_Right)}
                               << QStringLiteral("にほ");
    QTest::newRow("left over a break") << 7 << Keys{shift(Qt::Key_Left)} << QStringLiteral("\n");
    QTest::newRow("down") << 0 << Keys{shift(Qt::Key_Down)} << QStringLiteral("にほんの夜空\n");
    QTest::newRow("up") << 19 << Keys{shift(Qt::Key_Up)} << QStringLiteral("sing a song\n");
    QTest::newRow("down on the last line") << 20 << Keys{shift(Qt::Key_Down)}
                                           << QStringLiteral("しの歌");
    QTest::newRow("up on the first line") << 2 << Keys{shift(Qt::Key_Up)} << QStringLiteral("にほ");
    QTest::newRow("word right") << 7 << Keys{shift(Qt::Key_Right, Qt::ControlModifier)}
                                << QStringLiteral("sing ");
    QTest::newRow("word left") << 18 << Keys{shift(Qt::Key_Left, Qt::ControlModifier)}
                               << QStringLiteral("song");
    QTest::newRow("home") << 21 << Keys{shift(Qt::Key_Home)} << QStringLiteral("ほし");
    QTest::newRow("to the start") << 9 << Keys{shift(Qt::Key_Home, Qt::ControlModifier)}
                                  << QStringLiteral("にほんの夜空\nsi");
    QTest::newRow("to the end") << 16 << Keys{shift(Qt::Key_End, Qt::ControlModifier)}
                                << QStringLiteral("ng\nほしの歌");
    QTest::newRow("select all") << 3
                                << Keys{QKeyCombination(Qt::ControlModifier, Qt::Key_A)}
                                << QStringLiteral("にほんの夜空\nsing a song\nほしの歌");
  }
  void KeysSelectAndCopyTheVerifyText() {
    QFETCH(int, caret);
    QFETCH(Keys, keys);
    QFETCH(QString, selected);
    OpenThreeLines();
    pane()->setFocus();
    pane()->PutCaret(caret);
    QApplication::clipboard()->clear();
    for (QKeyCombination key : keys) QTest::keyClick(pane(), key.key(), key.keyboardModifiers());
    QCOMPARE(pane()->toPlainText().mid(pane()->SelectionStart(),
                                       pane()->SelectionEnd() - pane()->SelectionStart()),
             selected);
    QTest::keyClick(pane(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), selected);
    // The text never changes by keys.
    QTest::keyClick(pane(), Qt::Key_Delete);
    QTest::keyClicks(pane(), QStringLiteral("x"));
    QCOMPARE(pane()->toPlainText(), QStringLiteral("にほんの夜空\nsing a song\nほしの歌"));
  }

  // A click puts the caret under the mouse, a drag selects, Shift+click extends, and a drag
  // below the pane scrolls it and selects on.
  void MouseSelects() {
    OpenThreeLines();
    QWidget* viewport = pane()->viewport();
    const auto at = [&](int p) { return pane()->CaretRect(p).center() + QPoint(1, 0); };
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at(9));
    QCOMPARE(pane()->SelectionStart(), 9);
    QCOMPARE(pane()->SelectionEnd(), 9);
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, at(21));
    QCOMPARE(pane()->SelectedText(), QStringLiteral("ng a song\nほし"));

    QTest::mousePress(viewport, Qt::LeftButton, {}, at(2));
    QMouseEvent move(QEvent::MouseMove, at(11), viewport->mapToGlobal(at(11)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at(11));
    QCOMPARE(pane()->SelectedText(), QStringLiteral("んの夜空\nsing"));
    QTest::keyClick(pane(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("んの夜空\nsing"));
    // As HTML too, for programs that take formatted text.
    QVERIFY(QApplication::clipboard()->mimeData()->html().contains(QStringLiteral("んの夜空")));
  }

  void DragPastTheBottomScrollsAndSelects() {
    OpenManyLines(200);
    QWidget* viewport = pane()->viewport();
    QScrollBar* bar = pane()->verticalScrollBar();
    QCOMPARE(bar->value(), 0);
    const QPoint start = pane()->CaretRect(1).center();
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    const QPoint below(start.x(), viewport->height() + 20);
    QMouseEvent move(QEvent::MouseMove, below, viewport->mapToGlobal(below), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTRY_VERIFY(bar->value() >= 3);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, below);
    const int scrolled = bar->value();
    QTest::qWait(150);
    QCOMPARE(bar->value(), scrolled);  // released: the scrolling stops
    QCOMPARE(pane()->SelectionStart(), 1);
    // The selection reaches the line below the last one shown.
    QVERIFY(pane()->LineOf(pane()->SelectionEnd()) >= scrolled + bar->pageStep());
    QCOMPARE(text()->verticalScrollBar()->value(), scrolled);
  }

  // The caret put far down and then back up in one piece of work: once the work is done the
  // pane shows the last place, and the text window scrolled with it.
  void PutCaretScrollsToTheLastPlaceOnceTheWorkIsDone() {
    OpenManyLines(300);
    QScrollBar* bar = pane()->verticalScrollBar();
    QCOMPARE(bar->value(), 0);
    pane()->PutCaret(window_->list().ToVerifyOffset(TextLineStart(250)));
    pane()->PutCaret(window_->list().ToVerifyOffset(TextLineStart(120)));
    QCOMPARE(bar->value(), 0);
    QTRY_VERIFY(bar->value() > 0);
    QVERIFY(bar->value() <= 120 && 120 < bar->value() + bar->pageStep());
    QCOMPARE(text()->verticalScrollBar()->value(), bar->value());
  }

  // One reading changed, given and taken on a long pane: every later line starts where the
  // verify text says, and the readings after the change keep their colour.
  void ChangesOnALongPaneKeepLaterLinesAndMarks() {
    OpenManyLines(3000);
    const auto expect_lines = [&] {
      QString expected = ToQString(MakeVerifyText(text()->WholeText(), window_->list()));
      expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
      QCOMPARE(pane()->toPlainText(), expected);
      for (int line : {0, 9, 10, 11, 500, 1499, 1500, 1501, 2999}) {
        const std::int32_t start = window_->list().ToVerifyOffset(TextLineStart(line));
        QCOMPARE(pane()->LineOf(start), line);
        QCOMPARE(pane()->LineOf(start - 1), std::max(line - 1, 0));
        const RubyEntry* entry = window_->list().FindCovering(TextLineStart(line));
        const int reading = entry ? static_cast<int>(entry->reading.size()) : 0;
        if (reading > 0) {
          QCOMPARE(pane()->FormatAt(start + reading - 1).foreground().color(), kAnnotated);
        }
        QCOMPARE(pane()->FormatAt(start + reading).foreground().color(), QColor(Qt::black));
      }
    };
    const auto reading_at_line = [&](int line, const QString& reading) {
      text()->PutCaret(TextLineStart(line));
      prompter_->dialog_scripts = {AcceptAs(reading)};
      window_->Dispatch(Command::PronounceAnnotation);
    };
    reading_at_line(1500, QStringLiteral("よるのそらの"));  // longer
    expect_lines();
    reading_at_line(10, QStringLiteral("そ"));  // shorter, above the last change
    expect_lines();
    reading_at_line(2999, QString());  // none, on the last line
    expect_lines();
    text()->SetSelection(TextLineStart(11), TextLineStart(11) + 1);
    window_->Dispatch(Command::DeleteAnnotation);  // the base comes back
    expect_lines();
  }

  // Opening a long text lays out about a screenful of lines, and scrolling to its middle about
  // one more.
  void LongTextLaysOutOnlyWhatIsShown() {
    QStringList lines;
    for (int i = 0; i < 20000; ++i) lines << QStringLiteral("星の歌 %1").arg(i);
    window_->LoadText(lines.join(u'\n'));
    window_->Dispatch(Command::RubyMode);
    window_->Dispatch(Command::Verify);
    QCOMPARE(pane()->LineCount(), 20000);
    pane()->viewport()->repaint();
    const int page = pane()->verticalScrollBar()->pageStep();
    QVERIFY(page > 5);
    const int opened = pane()->laid_out_lines();
    QVERIFY2(opened <= 3 * (page + 2), qPrintable(QString::number(opened)));
    text()->verticalScrollBar()->setValue(10000);
    pane()->viewport()->repaint();
    QVERIFY(pane()->laid_out_lines() - opened <= page + 2);
  }

  // Changes at random places, with and without line breaks, against a plain string.
  void LineTextFollowsItsChanges() {
    QRandomGenerator random(7);
    std::u16string plain = u"a\nbc\n\ndef\n";
    LineText text;
    text.Assign(plain);
    const std::u16string pieces[] = {u"", u"x", u"yz", u"\n", u"p\nq", u"\n\n", u"long run"};
    for (int step = 0; step < 3000; ++step) {
      const auto size = static_cast<int>(plain.size());
      // Mostly in text order, as a burst of new entries comes, sometimes anywhere.
      int start = step % 5 == 0 ? random.bounded(size + 1) : (step * 7) % (size + 1);
      const int end = std::min(size, start + random.bounded(4));
      const std::u16string& piece = pieces[random.bounded(7)];
      plain.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), piece);
      text.Replace(start, end, piece);
      if (step % 50 != 0) continue;
      QCOMPARE(text.Text(0, text.size()), plain);
      int line = 0;
      for (std::size_t i = 0; i <= plain.size(); ++i) {
        const auto p = static_cast<std::int32_t>(i);
        QCOMPARE(text.LineOf(p), line);
        if (i == 0 || plain[i - 1] == u'\n') QCOMPARE(text.LineStart(line), p);
        if (i < plain.size() && plain[i] == u'\n') {
          QCOMPARE(text.LineEnd(line), p);
          ++line;
        }
      }
      QCOMPARE(text.line_count(), line + 1);
    }
  }
};

QTEST_MAIN(LineViewTest)
#include "line_view_test.moc"
