// Long work in the window: the marks the text is drawn with after whole-text replacements, and
// Notate given up half-way through its progress.

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QProgressDialog>
#include <QTest>
#include <QThread>

#include "editor/app/candidates.h"
#include "editor/app/export_dialog.h"
#include "editor/app/main_window.h"
#include "editor/app/ruby_table.h"
#include "editor/app/text_window.h"
#include "editor/app/work_progress.h"
#include "fakes.h"
#include "main_window_fixture.h"

using namespace orvi;
using namespace orvi::testing;

namespace {

// A run drawn as text without an entry: not in the annotated colour, not emphasised.
bool Plain(const QTextCharFormat& format) {
  return format.foreground().color() != kAnnotated && format.fontWeight() != QFont::Bold &&
         !format.fontUnderline();
}

// Uninstalls the progress hook whatever happens in the test.
struct HookGuard {
  ~HookGuard() { WorkProgress::hook() = nullptr; }
};

}  // namespace

class WindowWorkTest : public MainWindowFixture<> {
  Q_OBJECT

 private slots:
  void init() { MakeWindow(); }
  void cleanup() { CloseWindow(); }

  // A text beginning with an entry leaves the caret on a coloured run; the next import and
  // the Undo of it must still draw only the entries in colour.
  void ImportAndUndoDrawOnlyEntriesInColour() {
    QApplication::clipboard()->setText(
        QString::fromUtf8("<ruby><rb>夜空</rb><rt>よぞら</rt></ruby>の月"));
    window_->Dispatch(Command::ImportFromClipboard);
    QCOMPARE(text()->FormatAt(0).foreground().color(), kAnnotated);
    QVERIFY(Plain(text()->FormatAt(2)));

    text()->PutCaret(1);  // inside the entry, as after a click on it
    prompter_->answers = {Prompter::Answer::Ok};  // clear the annotated text
    QApplication::clipboard()->setText(
        QString::fromUtf8("<ruby><rb>星</rb><rt>ほし</rt></ruby>と風の歌"));
    window_->Dispatch(Command::ImportFromClipboard);
    QCOMPARE(text()->toPlainText(), QString::fromUtf8("星と風の歌"));
    QCOMPARE(text()->FormatAt(0).foreground().color(), kAnnotated);
    for (int p = 1; p < 5; ++p) QVERIFY2(Plain(text()->FormatAt(p)), qPrintable(QString::number(p)));

    // Undo takes the import's entries away: every character is drawn plain, none inverted.
    window_->Dispatch(Command::Undo);
    QVERIFY(window_->list().empty());
    for (int p = 0; p < 5; ++p) QVERIFY2(Plain(text()->FormatAt(p)), qPrintable(QString::number(p)));
  }

  // A large output shows only its start, read-only; Save as... and Copy take all of it.
  void LargeExportShowsItsStartAndCopiesTheWhole() {
    QString line = QString::fromUtf8("星の歌を風に乗せて");
    QString big;
    while (big.size() <= static_cast<qsizetype>(ExportDialog::kMostShown)) big += line + u'\n';
    window_->LoadText(big);
    window_->Dispatch(Command::RubyMode);
    QString path = QDir::temp().filePath(QStringLiteral("window_work_export_%1.txt")
                                             .arg(QCoreApplication::applicationPid()));
    prompter_->files = {path};
    bool ran = false;
    prompter_->other_dialog_script = [&](QDialog& d) {
      auto* dialog = qobject_cast<ExportDialog*>(&d);
      QVERIFY(dialog);
      ran = true;
      dialog->tag_type_list()->setCurrentIndex(2);  // brackets: the text itself, no entries
      dialog->generate_button()->click();
      const std::u16string whole = text()->WholeText();
      QVERIFY(dialog->output_cut());
      QVERIFY(dialog->output()->isReadOnly());
      QVERIFY(dialog->output()->toPlainText().size() < static_cast<qsizetype>(whole.size()));
      QVERIFY(dialog->output()->toPlainText().startsWith(line + u'\n' + line));
      QVERIFY(dialog->OutputText() == whole);
      dialog->copy_button()->click();
      // The clipboard takes the whole output with the platform's line ends.
      QCOMPARE(QApplication::clipboard()->text(),
               QString::fromStdU16String(whole).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
      dialog->save_button()->click();
      dialog->reject();
    };
    window_->Dispatch(Command::Export);
    prompter_->other_dialog_script = nullptr;
    QVERIFY(ran);
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // FF FE and then the whole text in UTF-16.
    QCOMPARE(saved.size(), static_cast<qint64>(2 + 2 * text()->WholeText().size()));
    saved.close();
    saved.remove();
  }
};

// Notate over the real dictionary, cancelled through the progress hook or the dialog itself.
class NotateCancelTest : public QObject {
  Q_OBJECT

 private:
  static const QString& Lyric() {
    static const QString lyric = QString::fromUtf8("日本の夜空\n東京の星\n心の歌\n未来の約束");
    return lyric;
  }

  // What "as it was" means: the entries with their ids and readings, the table, the colours,
  // the caret, the next id.
  struct Seen {
    QStringList entries;
    int rows = 0;
    QList<bool> coloured;
    int caret = 0;
    std::int32_t counter = 0;
    bool operator==(const Seen&) const = default;
  };
  static Seen Look(MainWindow& window) {
    Seen seen;
    window.list().ForEach([&](const RubyEntry& e) {
      seen.entries << QStringLiteral("%1 %2-%3 %4")
                          .arg(e.id)
                          .arg(e.start)
                          .arg(e.end)
                          .arg(QString::fromStdU16String(e.reading));
    });
    seen.rows = window.table()->rowCount();
    for (int p = 0; p < window.text_window()->TextLength(); ++p) {
      seen.coloured << (window.text_window()->FormatAt(p).foreground().color() == kAnnotated);
    }
    seen.caret = window.text_window()->textCursor().position();
    seen.counter = window.list().counter();
    return seen;
  }

 private slots:
  void CancelLeavesTheDocumentAsItWas_data() {
    QTest::addColumn<bool>("in_first_pass");
    QTest::newRow("before any entry") << true;
    QTest::newRow("after some entries") << false;
  }

  void CancelLeavesTheDocumentAsItWas() {
    QFETCH(bool, in_first_pass);
    HookGuard guard;
    DictionaryWindow opened;
    QVERIFY(opened.Open(Lyric()));
    MainWindow& window = *opened.window;
    FakePrompter& prompter = opened.prompter;
    // The first line notated on its own: entries that must survive the cancelled walk.
    window.Dispatch(Command::RubyMode);
    window.Dispatch(Command::ScopeSelected);
    window.text_window()->SetSelection(0, 5);
    window.Dispatch(Command::Notate);
    const int first = window.list().total_count();
    QVERIFY(first >= 2);
    window.Dispatch(Command::ScopeFullText);
    window.text_window()->PutCaret(7);
    const Seen before = Look(window);

    int calls = 0;
    int inserted_at_cancel = -1;
    WorkProgress::hook() = [&](std::int64_t, std::int64_t) {
      ++calls;
      const int grown = window.list().total_count() - first;
      if (in_first_pass || grown >= 2) {
        inserted_at_cancel = grown;
        return true;
      }
      return false;
    };
    window.Dispatch(Command::Notate);
    QVERIFY(inserted_at_cancel >= 0);
    QCOMPARE(inserted_at_cancel, in_first_pass ? 0 : 2);
    QCOMPARE(Look(window), before);

    // The cancelled walk is no step: Undo takes back the first line's notation.
    window.Dispatch(Command::Undo);
    QVERIFY(window.list().empty());
    WorkProgress::hook() = nullptr;
    window.Dispatch(Command::Redo);
    QCOMPARE(window.list().total_count(), first);
    // Notate runs to its end once nothing cancels it.
    window.Dispatch(Command::Notate);
    QVERIFY(window.list().total_count() > first + 2);
    QCOMPARE(window.table()->rowCount(), window.list().total_count());
    QCOMPARE(prompter.unexpected, 0);
  }

  // Work that takes longer than half a second shows the progress dialog; its Cancel ends the
  // walk and takes it back.
  void SlowWalkShowsTheDialogAndItsCancelWorks() {
    HookGuard guard;
    DictionaryWindow opened;
    QVERIFY(opened.Open(Lyric()));
    MainWindow& window = *opened.window;
    FakePrompter& prompter = opened.prompter;
    window.Dispatch(Command::RubyMode);
    const Seen before = Look(window);
    QString label;
    WorkProgress::hook() = [&](std::int64_t, std::int64_t) {
      auto* dialog = window.findChild<QProgressDialog*>();
      if (dialog && dialog->isVisible()) {
        label = dialog->labelText();
        dialog->cancel();
      } else {
        QThread::msleep(WorkProgress::kShowAfterMs / 2 + 10);
      }
      return false;
    };
    window.Dispatch(Command::Notate);
    QCOMPARE(label, QStringLiteral("Notating..."));
    QCOMPARE(Look(window), before);
    QCOMPARE(prompter.unexpected, 0);
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  WindowWorkTest marks;
  NotateCancelTest cancel;
  return QTest::qExec(&marks, argc, argv) | QTest::qExec(&cancel, argc, argv);
}

#include "window_work_test.moc"
