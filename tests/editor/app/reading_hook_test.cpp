// Every way the user gives a reading by hand reaches the document's one commit, which names
// where the reading came from, and the views that follow the document agree with it.
#include <QTest>

#include "editor/app/qt_text.h"
#include "editor/app/verify_pane.h"
#include "editor/core/document.h"
#include "fakes.h"
#include "main_window_fixture.h"

using namespace orvi;
using namespace orvi::testing;

namespace {

const QString kLine = QString::fromUtf8("海辺の町で星を見た");  // 海辺 [0,2) 町 [3,4) 星 [5,6)

struct Given {
  std::u16string base;
  std::u16string reading;
  ReadingSource source;
};

class HandRecorder : public DocumentObserver {
 public:
  std::vector<Given> given;
  void ReadingSetByHand(const RubyEntry& e, ReadingSource source) override {
    given.push_back({e.base, e.reading, source});
  }
};

}  // namespace

class ReadingHookTest : public MainWindowFixture<> {
  Q_OBJECT

 private:
  HandRecorder hand_;

  void ReleaseWithCtrl(int a, int b) {
    text()->SetSelection(a, b);
    QTextCursor c(text()->document());
    c.setPosition(b);
    QTest::mouseRelease(text()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                        text()->cursorRect(c).center());
  }

 private slots:
  void init() {
    MakeWindow(true, Wait::Exposed);
    window_->document().AddObserver(&hand_);
    hand_.given.clear();
    window_->LoadText(kLine);
    window_->Dispatch(Command::RubyMode);
  }
  void cleanup() {
    window_->document().RemoveObserver(&hand_);
    CloseWindow();
  }

  void EachPathNamesItsSource() {
    // The Pronunce dialog of an annotation attempt.
    prompter_->dialog_scripts = {AcceptAs(QString::fromUtf8("うみべ"))};
    ReleaseWithCtrl(0, 2);
    // Advanced Find's Ruby.
    QVERIFY(window_->AnnotateRange(5, 6, u"ほし"));
    // Multiple Select makes an entry with no reading: nothing given by hand yet.
    window_->Dispatch(Command::MultipleSelect);
    ReleaseWithCtrl(3, 4);
    QCOMPARE(hand_.given.size(), std::size_t{2});
    // Batch Fill asks for the unfilled one; the table's Pronunce... and Ctrl+P ask again.
    prompter_->dialog_scripts = {AcceptAs(QString::fromUtf8("まち"))};
    window_->Dispatch(Command::BatchFill);
    table()->clearSelection();
    table()->selectRow(0);
    prompter_->dialog_scripts = {AcceptAs(QString::fromUtf8("うなべ"))};
    window_->Dispatch(Command::ListPronunce);
    text()->SetSelection(5, 6);
    prompter_->dialog_scripts = {AcceptAs(QString::fromUtf8("せい"))};
    window_->Dispatch(Command::PronounceAnnotation);

    const std::vector<std::tuple<std::u16string, std::u16string, ReadingSource>> expected = {
        {u"海辺", u"うみべ", ReadingSource::Pronunce}, {u"星", u"ほし", ReadingSource::Find},
        {u"町", u"まち", ReadingSource::BatchFill},    {u"海辺", u"うなべ", ReadingSource::RubyTable},
        {u"星", u"せい", ReadingSource::Pronunce}};
    QCOMPARE(hand_.given.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      QCOMPARE(hand_.given[i].base, std::get<0>(expected[i]));
      QCOMPARE(hand_.given[i].reading, std::get<1>(expected[i]));
      QVERIFY(hand_.given[i].source == std::get<2>(expected[i]));
    }
  }

  void CancelledOrEmptiedReadingsAreNotGivenByHand() {
    QVERIFY(window_->AnnotateRange(0, 2, u""));
    hand_.given.clear();
    prompter_->dialog_scripts = {Cancel()};
    ReleaseWithCtrl(3, 4);  // the annotation attempt cancelled
    text()->SetSelection(0, 2);
    prompter_->dialog_scripts = {AcceptAs(QString())};
    window_->Dispatch(Command::PronounceAnnotation);  // accepted empty: still unfilled
    QVERIFY(hand_.given.empty());
    QCOMPARE(window_->list().total_count(), 1);
  }

  // A reading changed in the Verify pane reaches the table and the text window's overlay
  // through the document alone.
  void ViewsFollowAReadingGivenInTheVerifyPane() {
    QVERIFY(window_->AnnotateRange(0, 2, u"うみべ"));
    QVERIFY(window_->AnnotateRange(5, 6, u"ほし"));
    window_->Dispatch(Command::Verify);
    VerifyPane* pane = window_->verify_pane();
    QVERIFY(pane);
    pane->SetSelection(0, 3);  // over うみべ
    prompter_->menu_scripts = {Choose(QStringLiteral("Pronunce..."))};
    prompter_->dialog_scripts = {AcceptAs(QString::fromUtf8("うみ"))};
    QTest::mouseClick(pane->viewport(), Qt::RightButton, {}, pane->cursorRect().center());
    QCOMPARE(hand_.given.size(), std::size_t{3});
    QCOMPARE(hand_.given.back().reading, std::u16string(u"うみ"));
    QCOMPARE(table()->CellText(0, RubyTable::kKana), QString::fromUtf8("うみ"));
    QCOMPARE(pane->toPlainText(), QString::fromUtf8("うみの町でほしを見た"));
    text()->viewport()->repaint();
    QCOMPARE(text()->painted_readings().front().text, QString::fromUtf8("うみ"));
  }
};

QTEST_MAIN(ReadingHookTest)
#include "reading_hook_test.moc"
