// Readings drawn above the text, undo and redo of annotations, and copying with ruby, driven
// through the real editor window.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <memory>

#include "editor/app/find_dialog.h"
#include "editor/app/main_window.h"
#include "editor/app/qt_text.h"
#include "editor/app/reading_overlay.h"
#include "editor/app/ruby_table.h"
#include "editor/app/verify_pane.h"
#include "fakes.h"
#include "main_window_fixture.h"

using namespace orvi;
using namespace orvi::testing;

namespace {

// Four lines; line 1 holds 日本 [0,2), 夜空 [3,5) and 東京 [6,8) 特許 [8,10) touching; line 2
// begins at 13.
const QString kLyric = QString::fromUtf8(
    "日本の夜空に東京特許の星\n"
    "本当の気持ちを伝えたい\n"
    "遠い未来の約束を\n"
    "心に刻む");

}  // namespace

class AnnotationExtrasTest : public MainWindowFixture<> {
  Q_OBJECT

 private:
  void EnterLyric() {
    window_->LoadText(kLyric);
    window_->Dispatch(Command::RubyMode);
    QVERIFY(window_->ruby_mode());
  }

  QRect CaretRect(int offset) {
    QTextCursor c(text()->document());
    c.setPosition(offset);
    return text()->cursorRect(c);
  }

  // Selects [a, b) and releases the left button with Ctrl: the Pronunce dialog answers kana.
  void Annotate(int a, int b, const QString& kana) {
    prompter_->dialog_scripts.push_back(AcceptAs(kana));
    text()->SetSelection(a, b);
    QTest::mouseRelease(text()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                        CaretRect(b).center());
  }

  const std::vector<ReadingMark>& Paint() {
    text()->viewport()->repaint();
    return text()->painted_readings();
  }

  // Every mark must sit where the text window itself puts the run: the run's box from the
  // caret rectangle at its start to the one at its end, the reading in the room above the line,
  // centred over the run when it is narrower than the run, never overlapping its neighbours.
  void CheckMarksMatchTheText(const std::vector<ReadingMark>& marks) {
    const int room = ReadingOverlay::RoomAbove(text()->font());
    const QFontMetricsF small(ReadingOverlay::ReadingFont(text()->font()));
    for (std::size_t i = 0; i < marks.size(); ++i) {
      const ReadingMark& m = marks[i];
      if (i > 0 && marks[i - 1].base.top() == m.base.top()) {
        QVERIFY(marks[i - 1].reading.right() <= m.reading.left() + 0.01);
      }
      const qreal natural = m.text.isEmpty() ? m.base.width() : small.horizontalAdvance(m.text);
      QVERIFY(std::abs(m.reading.width() - natural * m.squeeze) < 0.01);
      QVERIFY(m.reading.center().x() > m.base.left() && m.reading.center().x() < m.base.right());
      if (natural <= m.base.width()) {
        QVERIFY(std::abs(m.reading.center().x() - m.base.center().x()) < 0.01);
      }
      const RubyEntry* e = window_->list().FindById(m.id);
      QVERIFY(e);
      const QRect at_start = CaretRect(e->start);
      const QRect at_end = CaretRect(e->end);
      QVERIFY2(std::abs(m.base.left() - at_start.center().x()) <= 1.0,
               qPrintable(QStringLiteral("left %1 vs %2").arg(m.base.left()).arg(at_start.center().x())));
      QVERIFY(std::abs(m.base.right() - at_end.center().x()) <= 1.0);
      QCOMPARE(m.base.top(), qreal(at_start.top()));
      QVERIFY(m.reading.bottom() <= m.base.top());
      QVERIFY(m.reading.top() >= m.base.top() - room);
      QCOMPARE(m.text, ToQString(e->reading));
    }
  }

 private slots:
  void init() { MakeWindow(true, Wait::Exposed, QSize(800, 600)); }
  void cleanup() { CloseWindow(); }

  void MenuItemsAndTheirStates() {
    const QList<QAction*> edit = window_->menuBar()->actions()[1]->menu()->actions();
    QCOMPARE(edit[0]->text(), QStringLiteral("Undo\tCtrl+Z"));
    QCOMPARE(edit[1]->text(), QStringLiteral("Redo\tCtrl+Y"));
    QCOMPARE(edit[0], window_->action(Command::Undo));
    QCOMPARE(edit[1], window_->action(Command::Redo));
    const QList<QAction*> view = window_->menuBar()->actions()[5]->menu()->actions();
    QCOMPARE(view.last()->text(), QStringLiteral("Readings Above Text"));
    QCOMPARE(view[view.size() - 2], window_->action(Command::AlwaysOnTop));
    QVERIFY(view.last()->isChecked());

    // Greyed outside Ruby Mode, and in it until there is something to undo or redo.
    QVERIFY(!window_->action(Command::Undo)->isEnabled());
    EnterLyric();
    QVERIFY(!window_->action(Command::Undo)->isEnabled());
    QVERIFY(!window_->action(Command::Redo)->isEnabled());
    Annotate(0, 2, QString::fromUtf8("にほん"));
    QVERIFY(window_->action(Command::Undo)->isEnabled());
    window_->Dispatch(Command::Undo);
    QVERIFY(!window_->action(Command::Undo)->isEnabled());
    QVERIFY(window_->action(Command::Redo)->isEnabled());
    // New leaves Ruby Mode and forgets the history with the text.
    prompter_->answers = {Prompter::Answer::Ok};
    window_->Dispatch(Command::New);
    QVERIFY(!window_->action(Command::Redo)->isEnabled());
  }

  void OutsideRubyModeTheKeysAreTheTextWindows() {
    QTest::keyClicks(text(), QStringLiteral("abc"));
    QCOMPARE(text()->toPlainText(), QStringLiteral("abc"));
    QTest::keyClick(text(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(text()->toPlainText() != QStringLiteral("abc"));
    QTest::keyClick(text(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(text()->toPlainText(), QStringLiteral("abc"));
  }

  void UndoRedoAcrossDeleteClearAndNotate() {
    EnterLyric();
    Annotate(0, 2, QString::fromUtf8("にほん"));
    Annotate(3, 5, QString::fromUtf8("よぞら"));
    Annotate(6, 8, QString::fromUtf8("とうきょう"));
    QCOMPARE(window_->StatusPartText(1), QStringLiteral("Filled/Total:  3/3 rubies"));

    // Delete of the entry at the caret, then Ctrl+Z brings it back with its row and colour.
    text()->PutCaret(4);
    QTest::keyClick(text(), Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(window_->list().total_count(), 2);
    QCOMPARE(table()->rowCount(), 2);
    QCOMPARE(text()->FormatAt(3).foreground().color(), QColor(Qt::black));
    QTest::keyClick(text(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(window_->StatusPartText(1), QStringLiteral("Filled/Total:  3/3 rubies"));
    QCOMPARE(table()->rowCount(), 3);
    QCOMPARE(table()->CellText(1, RubyTable::kKana), QString::fromUtf8("よぞら"));
    QCOMPARE(table()->CellText(1, RubyTable::kRubyId), QStringLiteral("1"));
    QCOMPARE(text()->FormatAt(3).foreground().color(), kAnnotated);
    QCOMPARE(window_->list().current(), window_->list().FindById(1));
    QCOMPARE(table()->SelectedRows(), std::vector<int>{1});
    QTest::keyClick(text(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(window_->list().total_count(), 2);
    QCOMPARE(table()->rowCount(), 2);
    window_->Dispatch(Command::Undo);

    // Clear from the table's menu is one step.
    prompter_->menu_scripts = {Choose("Clear")};
    prompter_->answers = {Prompter::Answer::Yes};
    const QRect r = table()->visualRect(table()->model()->index(0, 0));
    QTest::mouseClick(table()->viewport(), Qt::RightButton, {}, r.center());
    QVERIFY(window_->list().empty());
    QCOMPARE(table()->rowCount(), 0);
    window_->Dispatch(Command::Undo);
    QCOMPARE(window_->StatusPartText(1), QStringLiteral("Filled/Total:  3/3 rubies"));
    QCOMPARE(table()->rowCount(), 3);
    QCOMPARE(table()->CellText(2, RubyTable::kKanji), QString::fromUtf8("東京"));
    for (int p : {0, 3, 6}) QCOMPARE(text()->FormatAt(p).foreground().color(), kAnnotated);
    // A new annotation after the undone Clear takes the next identifier, not one in use.
    Annotate(8, 10, QString::fromUtf8("とっきょ"));
    QCOMPARE(window_->list().FindCovering(9)->id, 3);
    window_->Dispatch(Command::Undo);
    QCOMPARE(window_->list().total_count(), 3);
    QCOMPARE(text()->FormatAt(8).foreground().color(), QColor(Qt::black));
  }

  void NotateIsOneStep() {
    DictionaryWindow opened;
    QVERIFY(opened.Open(kLyric));
    MainWindow& window = *opened.window;
    FakePrompter& prompter = opened.prompter;
    window.Dispatch(Command::RubyMode);
    prompter.dialog_scripts = {AcceptAs(QString::fromUtf8("にほん"))};
    window.text_window()->SetSelection(0, 2);
    QTest::mouseRelease(window.text_window()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                        QPoint(5, 5));
    QCOMPARE(window.list().total_count(), 1);
    window.Dispatch(Command::Notate);
    const int notated = window.list().total_count();
    QVERIFY(notated > 5);
    QCOMPARE(window.table()->rowCount(), notated);
    window.Dispatch(Command::Undo);
    QCOMPARE(window.list().total_count(), 1);
    QCOMPARE(window.table()->rowCount(), 1);
    QCOMPARE(window.StatusPartText(1), QStringLiteral("Filled/Total:  1/1 rubies"));
    QCOMPARE(window.text_window()->FormatAt(3).foreground().color(), QColor(Qt::black));
    window.Dispatch(Command::Redo);
    QCOMPARE(window.list().total_count(), notated);
    QCOMPARE(window.table()->rowCount(), notated);
    QCOMPARE(window.text_window()->FormatAt(3).foreground().color(), kAnnotated);
    window.Dispatch(Command::Undo);
    window.Dispatch(Command::Undo);
    QVERIFY(window.list().empty());
    QVERIFY(!window.action(Command::Undo)->isEnabled());
    QCOMPARE(prompter.unexpected, 0);
  }

  // Ruby All is one step, and the Verify pane follows undo and redo.
  void RubyAllIsOneStepAndVerifyFollows() {
    window_->LoadText(QString::fromUtf8("漢字と漢字と漢字"));
    window_->Dispatch(Command::RubyMode);
    window_->Dispatch(Command::Verify);
    QVERIFY(window_->verify_pane());
    window_->Dispatch(Command::AdvFind);
    FindDialog* d = window_->find_dialog();
    QVERIFY(d);
    d->ruby_set_box()->click();
    d->find_what()->setText(QString::fromUtf8("漢字"));
    d->replace_with()->setText(QString::fromUtf8("かんじ"));
    d->replace_all_button()->click();
    QCOMPARE(window_->list().total_count(), 3);
    QCOMPARE(window_->verify_pane()->toPlainText(), QString::fromUtf8("かんじとかんじとかんじ"));
    d->cancel_button()->click();

    window_->Dispatch(Command::Undo);
    QVERIFY(window_->list().empty());
    QCOMPARE(table()->rowCount(), 0);
    QCOMPARE(window_->verify_pane()->toPlainText(), QString::fromUtf8("漢字と漢字と漢字"));
    QCOMPARE(window_->StatusPartText(1), QStringLiteral("Filled/Total:  0/0 rubies"));
    QVERIFY(!window_->action(Command::Undo)->isEnabled());
    window_->Dispatch(Command::Redo);
    QCOMPARE(table()->rowCount(), 3);
    QCOMPARE(window_->verify_pane()->toPlainText(), QString::fromUtf8("かんじとかんじとかんじ"));
    QCOMPARE(window_->verify_pane()->FormatAt(4).foreground().color(), kAnnotated);
    // The entry the step touched last is current in both panes.
    QCOMPARE(window_->list().current(), window_->list().FindById(2));
  }

  // An import is one step: undoing it leaves the imported text without its annotations.
  void ImportIsOneStep() {
    QApplication::clipboard()->setText(QString::fromUtf8(
        "<ruby><rb>日本</rb><rt>にほん</rt></ruby>の<ruby><rb>夜空</rb><rt>よぞら</rt></ruby>"));
    window_->Dispatch(Command::ImportFromClipboard);
    QCOMPARE(text()->toPlainText(), QString::fromUtf8("日本の夜空"));
    QCOMPARE(window_->list().total_count(), 2);
    QVERIFY(window_->action(Command::Undo)->isEnabled());
    window_->Dispatch(Command::Undo);
    QVERIFY(window_->list().empty());
    QCOMPARE(table()->rowCount(), 0);
    QCOMPARE(text()->toPlainText(), QString::fromUtf8("日本の夜空"));
    QCOMPARE(text()->FormatAt(3).foreground().color(), QColor(Qt::black));
    QVERIFY(!window_->action(Command::Undo)->isEnabled());
    window_->Dispatch(Command::Redo);
    QCOMPARE(window_->StatusPartText(1), QStringLiteral("Filled/Total:  2/2 rubies"));
    QCOMPARE(table()->CellText(1, RubyTable::kKana), QString::fromUtf8("よぞら"));
    QCOMPARE(text()->FormatAt(3).foreground().color(), kAnnotated);
  }

  void CopyPutsRubyBesidePlainText() {
    EnterLyric();
    Annotate(6, 8, QString::fromUtf8("とうきょう"));
    Annotate(8, 10, QString::fromUtf8("とっきょ"));
    // 東京特許 and one character on each side, crossing both entries.
    text()->SetSelection(4, 11);
    window_->Dispatch(Command::Copy);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    QCOMPARE(data->text(), QString::fromUtf8("空に東京特許の"));
    QVERIFY(data->hasHtml());
    QVERIFY2(data->html().contains(QString::fromUtf8(
                 "空に<ruby>東京<rp>(</rp><rt>とうきょう</rt><rp>)</rp></ruby>"
                 "<ruby>特許<rp>(</rp><rt>とっきょ</rt><rp>)</rp></ruby>の")),
             qPrintable(data->html()));
    // Ctrl+C in the text window gives the same; a selection cutting an entry gives it no ruby.
    QApplication::clipboard()->clear();
    text()->SetSelection(7, 10);
    QTest::keyClick(text(), Qt::Key_C, Qt::ControlModifier);
    data = QApplication::clipboard()->mimeData();
    QCOMPARE(data->text(), QString::fromUtf8("京特許"));
    QVERIFY(data->html().contains(
        QString::fromUtf8("京<ruby>特許<rp>(</rp><rt>とっきょ</rt><rp>)</rp></ruby>")));
    QVERIFY(!data->html().contains(QString::fromUtf8("とうきょう")));
  }

  void ReadingsSitAboveTheirRunsAfterFontChangeAndResize() {
    // Outside Ruby Mode the window is today's: no room above the lines.
    window_->LoadText(kLyric);
    const int plain_line_step = CaretRect(13).top() - CaretRect(0).top();
    EnterLyric();
    Annotate(0, 2, QString::fromUtf8("にほん"));
    Annotate(6, 8, QString::fromUtf8("とうきょう"));
    Annotate(8, 10, QString::fromUtf8("とっきょ"));
    window_->Dispatch(Command::MultipleSelect);
    text()->SetSelection(3, 5);  // 夜空, without a reading
    QTest::mouseRelease(text()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                        CaretRect(5).center());
    text()->SetSelection(16, 18);  // 気持, line 2
    QTest::mouseRelease(text()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                        CaretRect(18).center());
    QCOMPARE(window_->list().total_count(), 5);

    // The lines are raised by the room for the readings.
    int room = ReadingOverlay::RoomAbove(text()->font());
    QCOMPARE(CaretRect(13).top() - CaretRect(0).top(), plain_line_step + room);
    std::vector<ReadingMark> marks = Paint();
    QCOMPARE(marks.size(), std::size_t{5});
    CheckMarksMatchTheText(marks);
    QVERIFY(marks[0].base.top() >= room);  // the first line has room above it too
    QVERIFY(marks[0].reading.left() >= marks[0].line_left);  // nothing reaches left of the text
    QVERIFY(marks[1].text.isEmpty());      // 夜空: the faint marker, as wide as the run
    QCOMPARE(marks[1].reading.width(), marks[1].base.width());
    // 東京 and 特許 touch: their runs share an edge, and とうきょう, wider than 東京, stops at it
    // (narrowed to the room it has) instead of running into とっきょ.
    QCOMPARE(marks[2].base.right(), marks[3].base.left());
    QCOMPARE(marks[2].reading.right(), marks[2].base.right());
    QVERIFY(marks[2].squeeze < 1);
    QVERIFY(marks[3].reading.left() >= marks[3].base.left());

    // The room belongs to the line below it: a click in it puts the caret on that line.
    const QPoint in_room(CaretRect(14).center().x(), CaretRect(13).top() - room / 2);
    QTest::mouseClick(text()->viewport(), Qt::LeftButton, Qt::NoModifier, in_room);
    QCOMPARE(text()->LineOf(text()->SelectionStart()), 1);

    // The Verify pane's lines stay level with the text window's.
    window_->Dispatch(Command::Verify);
    const std::int32_t in_verify = window_->list().ToVerifyOffset(31);  // line 3
    QCOMPARE(window_->verify_pane()->CaretRect(in_verify).top(), CaretRect(31).top());
    window_->Dispatch(Command::VerifyEnd);

    // A larger font: larger readings, more room, every mark where the text now is.
    const qreal small_height = marks[0].reading.height();
    prompter_->font_answer = true;
    QFont big(QStringLiteral("IPAPGothic"));
    big.setPixelSize(30);
    prompter_->font_to_choose = big;
    window_->Dispatch(Command::Font);
    room = ReadingOverlay::RoomAbove(text()->font());
    marks = Paint();
    QCOMPARE(marks.size(), std::size_t{5});
    CheckMarksMatchTheText(marks);
    QVERIFY(marks[0].reading.height() > small_height * 1.5);
    window_->Dispatch(Command::ReadingsAboveText);
    const int big_plain_step = CaretRect(13).top() - CaretRect(0).top();
    window_->Dispatch(Command::ReadingsAboveText);
    QCOMPARE(CaretRect(13).top() - CaretRect(0).top(), big_plain_step + room);

    // A narrow, low window scrolled to the right end of the first line: the marks move with
    // the text, and those out of view are not drawn.
    window_->resize(260, 300);
    QTRY_VERIFY(text()->width() <= 260);
    text()->horizontalScrollBar()->setValue(text()->horizontalScrollBar()->maximum());
    QVERIFY(text()->horizontalScrollBar()->value() > 0);
    marks = Paint();
    CheckMarksMatchTheText(marks);
    QVERIFY(!marks.empty());
    for (const ReadingMark& m : marks) QVERIFY(m.id != 0);  // 日本 is scrolled out of view
  }

  void ReadingsFollowTheHighlightWhenItWidensALine() {
    // Latin words in a face with a bold of its own (fontconfig always brings one): the
    // highlight's bold widens the current run and moves what follows it on its line, and the
    // line narrows again when the highlight leaves.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(24);
    prompter_->font_answer = true;
    prompter_->font_to_choose = font;
    window_->Dispatch(Command::Font);
    window_->LoadText(QStringLiteral("walking home tonight\nsinging all the way"));
    window_->Dispatch(Command::RubyMode);
    Annotate(0, 7, QString::fromUtf8("あるく"));      // walking
    Annotate(13, 20, QString::fromUtf8("こんや"));    // tonight
    Annotate(21, 28, QString::fromUtf8("うたう"));    // singing
    Annotate(33, 36, QString::fromUtf8("ぜんぶ"));    // the, after singing on line 2
    text()->PutCaret(9);  // in "home", no entry: nothing highlighted
    QTest::keyClick(text(), Qt::Key_Right);
    std::vector<ReadingMark> marks = Paint();
    QCOMPARE(marks.size(), std::size_t{4});
    CheckMarksMatchTheText(marks);
    const qreal tonight = marks[1].base.left();
    const qreal the = marks[3].base.left();

    // Into "walking": "tonight" and its reading move right.
    text()->PutCaret(2);
    QTest::keyClick(text(), Qt::Key_Right);
    QVERIFY(text()->FormatAt(3).fontWeight() == QFont::Bold);
    marks = Paint();
    CheckMarksMatchTheText(marks);
    QVERIFY2(marks[1].base.left() > tonight + 1, "the bold run must be wider here");
    QCOMPARE(marks[3].base.left(), the);

    // Down into "singing" on the next line: line 1 is as it was, "the" moves right.
    QTest::keyClick(text(), Qt::Key_Down);
    QVERIFY(text()->FormatAt(24).fontWeight() == QFont::Bold);
    QVERIFY(text()->FormatAt(3).fontWeight() != QFont::Bold);
    marks = Paint();
    CheckMarksMatchTheText(marks);
    QCOMPARE(marks[1].base.left(), tonight);
    QVERIFY(marks[3].base.left() > the + 1);

    // Back into "tonight" on line 1: nothing before it moves, "the" is back.
    text()->PutCaret(15);
    QTest::keyClick(text(), Qt::Key_Right);
    QVERIFY(text()->FormatAt(16).fontWeight() == QFont::Bold);
    marks = Paint();
    CheckMarksMatchTheText(marks);
    QCOMPARE(marks[1].base.left(), tonight);
    QCOMPARE(marks[3].base.left(), the);
  }

  void TurningReadingsOffGivesTheWindowWithoutThem() {
    window_->action(Command::ReadingsAboveText)->trigger();
    QVERIFY(!window_->readings_shown());
    EnterLyric();
    Annotate(0, 2, QString::fromUtf8("にほん"));
    text()->setCursorWidth(0);  // no blinking caret in the pictures compared
    const QImage without = text()->viewport()->grab().toImage();
    QVERIFY(Paint().empty());

    window_->Dispatch(Command::ReadingsAboveText);
    QVERIFY(window_->action(Command::ReadingsAboveText)->isChecked());
    QCOMPARE(Paint().size(), std::size_t{1});
    QVERIFY(text()->viewport()->grab().toImage() != without);

    window_->Dispatch(Command::ReadingsAboveText);
    QVERIFY(Paint().empty());
    QCOMPARE(text()->viewport()->grab().toImage(), without);
    QCOMPARE(text()->room(), 0);
  }
};

QTEST_MAIN(AnnotationExtrasTest)
#include "annotation_extras_test.moc"
