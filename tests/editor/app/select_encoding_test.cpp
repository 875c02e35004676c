// The Select Encoding dialog on its own, offscreen: which code page it starts on, what it says
// about its guess, and the order of its code-page list.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

#include "common/codepages.h"
#include "editor/app/qt_text.h"
#include "editor/app/select_encoding_dialog.h"

using orvi::SelectEncodingDialog;

namespace {

std::string Encoded(common::CodePage cp, const QString& text) {
  std::string bytes;
  common::EncodeText(cp, orvi::FromQString(text), bytes);
  return bytes;
}

QString NameOf(common::CodePage cp) {
  return QString::fromStdU16String(common::CodePageDisplayName(cp));
}

}  // namespace

class SelectEncodingTest : public QObject {
  Q_OBJECT

 private slots:
  // A sure guess is chosen at the start and the label says so: Enter reads the text right.
  // An unsure one (a few kana that look like Western text) leaves the given start alone.
  void StartsOnASureGuessOnly() {
    const QString lyric = QString::fromUtf8("窓の外は雨\n傘を忘れて走った");
    const struct {
      const char* name;
      QString text;
      common::CodePage expected;
      bool sure;
    } cases[] = {
        {"sure", lyric, 932, true},
        {"unsure", QString::fromUtf8("夢の中で"), common::kCodePageUtf8, false},
    };
    for (const auto& c : cases) {
      const std::string bytes = Encoded(932, c.text);
      common::RememberedPlace place;
      SelectEncodingDialog dialog(nullptr, common::kCodePageUtf8, 1252, bytes,
                                  QStringLiteral("a.txt"), place);
      dialog.show();
      QVERIFY2(QTest::qWaitForWindowExposed(&dialog), c.name);
      QVERIFY2(dialog.detected().has_value(), c.name);
      QCOMPARE(dialog.chosen(), c.expected);
      QCOMPARE(dialog.name_edit()->text(), NameOf(c.expected));
      QCOMPARE(dialog.list()->currentItem()->data(Qt::UserRole).toUInt(), c.expected);
      const QString looks_like =
          QStringLiteral("Looks like: ") + NameOf(dialog.detected()->code_page);
      QCOMPARE(dialog.detected_label()->text(),
               c.sure ? looks_like + QStringLiteral(", selected") : looks_like);
      if (c.sure) QCOMPARE(dialog.preview()->toPlainText(), lyric);
      QTest::keyClick(&dialog, Qt::Key_Return);
      QVERIFY2(!dialog.isVisible(), c.name);
      QCOMPARE(dialog.chosen(), c.expected);
    }
  }

  // The list is in the order of the code page numbers, not of their names as text.
  void ListsCodePagesByNumber() {
    common::RememberedPlace place;
    const std::string bytes = "abc";
    SelectEncodingDialog dialog(nullptr, 1252, 1252, bytes, QStringLiteral("a.txt"), place);
    QListWidget* list = dialog.list();
    QVERIFY(list->count() > 10);
    QList<uint> numbers;
    for (int i = 0; i < list->count(); ++i) numbers << list->item(i)->data(Qt::UserRole).toUInt();
    QList<uint> sorted = numbers;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(numbers, sorted);
    // Three-digit numbers come before five-digit ones, which text order would reverse.
    QVERIFY(numbers.contains(932) && numbers.contains(20932));
    QVERIFY(numbers.indexOf(932) < numbers.indexOf(20932));
    // Each item still begins with its own name.
    for (int i = 0; i < list->count(); ++i) {
      QVERIFY(list->item(i)->text().startsWith(NameOf(numbers[i])));
    }
  }
};

QTEST_MAIN(SelectEncodingTest)
#include "select_encoding_test.moc"
