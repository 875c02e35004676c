// The pop-up menus of the text window and the Ruby Table, run as real menus: choosing an item
// carries out its command once.
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <memory>

#include "editor/app/main_window.h"
#include "editor/app/ruby_table.h"
#include "fakes.h"
#include "main_window_fixture.h"

using namespace orvi;
using namespace orvi::testing;

namespace {

// Answers dialogs from scripts like the fake, but shows each pop-up menu for real and picks
// the item with the keyboard, as a user would.
class RealMenuPrompter : public FakePrompter {
 public:
  QString item_to_pick;

  QAction* RunMenu(QMenu& menu, const QPoint& screen_point) override {
    QTimer::singleShot(0, &menu, [this, &menu] {
      for (QAction* a : menu.actions()) {
        if (a->text() == item_to_pick) menu.setActiveAction(a);
      }
      QTest::keyClick(&menu, Qt::Key_Return);
    });
    return real_.RunMenu(menu, screen_point);
  }

 private:
  QtPrompter real_{QStringLiteral("Orvi")};
};

}  // namespace

class PopupMenuTest : public MainWindowFixture<RealMenuPrompter> {
  Q_OBJECT

 private slots:
  void init() {
    MakeWindow(true, Wait::Active);
    window_->LoadText(QString::fromUtf8("日本の夜空"));
    window_->Dispatch(Command::RubyMode);
    RubyList& list = window_->list();
    list.FillBase(u"日本");
    QVERIFY(list.Insert(0, 2) >= 0);
  }

  void cleanup() { CloseWindow(); }

  void PronunceFromTheTextWindowMenuAsksOnce() {
    prompter_->item_to_pick = QStringLiteral("Pronunce...");
    prompter_->dialog_scripts = {AcceptAs(QStringLiteral("にほん"))};
    TextWindow* text = window_->text_window();
    text->SetSelection(0, 2);
    QTest::mouseClick(text->viewport(), Qt::RightButton, {}, text->cursorRect().center());
    QCOMPARE(prompter_->dialogs.size(), std::size_t{1});
    QCOMPARE(prompter_->dialogs[0].kanji, QString::fromUtf8("日本"));
    QCOMPARE(window_->list().FindById(0)->reading, std::u16string(u"にほん"));
  }

  void PronunceFromTheTableMenuAsksOnce() {
    prompter_->item_to_pick = QStringLiteral("Pronunce...");
    prompter_->dialog_scripts = {AcceptAs(QStringLiteral("にっぽん"))};
    RubyTable* table = window_->table();
    table->selectRow(0);
    const QRect r = table->visualRect(table->model()->index(0, 0));
    QTest::mouseClick(table->viewport(), Qt::RightButton, {}, r.center());
    QCOMPARE(prompter_->dialogs.size(), std::size_t{1});
    QCOMPARE(window_->list().FindById(0)->reading, std::u16string(u"にっぽん"));
  }
};

QTEST_MAIN(PopupMenuTest)
#include "popup_menu_test.moc"
