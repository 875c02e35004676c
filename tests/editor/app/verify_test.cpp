// The Verify pane beside the text window, and the round trip through the user's text editor.
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "editor/app/main_window.h"
#include "editor/app/qt_text.h"
#include "editor/app/ruby_table.h"
#include "editor/app/verify_pane.h"
#include "editor/core/export_generator.h"
#include "fakes.h"
#include "main_window_fixture.h"

using namespace orvi;
using namespace orvi::testing;

namespace {

QByteArray Utf16Le(const QString& text) {
  QByteArray bytes("\xFF\xFE", 2);
  for (QChar c : text) {
    bytes.append(static_cast<char>(c.unicode() & 0xFF));
    bytes.append(static_cast<char>(c.unicode() >> 8));
  }
  return bytes;
}

}  // namespace

class VerifyTest : public MainWindowFixture<> {
  Q_OBJECT

 private:
  QTemporaryDir dir_;

  VerifyPane* pane() { return window_->verify_pane(); }

  // The pane must always show what the list and the text say.
  void ExpectVerifyText() {
    QString expected =
        ToQString(MakeVerifyText(text()->WholeText(), window_->list()));
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QCOMPARE(pane()->toPlainText(), expected);
  }

  QStringList VisibleMenus() {
    QStringList titles;
    for (QAction* a : window_->menuBar()->actions()) {
      if (a->isVisible()) titles << a->text();
    }
    return titles;
  }

  // VISUAL runs a script that copies what it was given beside the test and then does `action`
  // to the file ($1).
  void ScriptEditor(const QString& action) {
    const QString script = dir_.filePath(QStringLiteral("editor.sh"));
    QFile f(script);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QStringLiteral("#!/bin/sh\n"
                           "cp \"$1\" '%1/seen.bin'\n"
                           "printf '%s' \"$1\" > '%1/path.txt'\n"
                           "stat -c %a \"$1\" > '%1/mode.txt'\n"
                           "%2\n")
                .arg(dir_.path(), action)
                .toUtf8());
    f.close();
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner);
    qputenv("VISUAL", script.toUtf8());
  }
  QByteArray Read(const QString& name) {
    QFile f(dir_.filePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  void WriteReply(const QString& text) {
    QFile f(dir_.filePath(QStringLiteral("reply.bin")));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Utf16Le(text));
  }

  // 日本語です with 日本 (にほん) and 語 without a reading.
  void Nihongo() {
    window_->LoadText(QStringLiteral("日本語です"));
    window_->Dispatch(Command::RubyMode);
    QVERIFY(window_->AnnotateRange(0, 2, u"にほん"));
    QVERIFY(window_->AnnotateRange(2, 3, u""));
  }

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    MakeWindow(false, Wait::Exposed, QSize(800, 600));
  }
  void cleanup() {
    CloseWindow();
    qunsetenv("VISUAL");
  }

  void OpensBesideTheTextWithItsMenuBar() {
    window_->LoadText(QStringLiteral("日本の夜空\n星"));
    window_->Dispatch(Command::RubyMode);
    QVERIFY(window_->AnnotateRange(0, 2, u"にほん"));
    QVERIFY(window_->AnnotateRange(3, 5, u""));  // no reading: takes no room
    text()->PutCaret(2);                           // right after 日本
    window_->Dispatch(Command::Verify);
    QVERIFY(pane());
    QCOMPARE(pane()->toPlainText(), QStringLiteral("にほんの\n星"));
    QCOMPARE(pane()->SelectionStart(), 3);  // after the reading
    QCOMPARE(pane()->FormatAt(0).foreground().color(), kAnnotated);
    QCOMPARE(pane()->FormatAt(3).foreground().color(), QColor(Qt::black));
    QCOMPARE(VisibleMenus(), QStringList{"Verification"});
    const int w = window_->client_area()->width();
    QCOMPARE(text()->width(), w / 2);
    QCOMPARE(pane()->x(), w / 2 + 1);
    QCOMPARE(pane()->width(), w / 2);
    QCOMPARE(pane()->height(), text()->height());
    // The keys stay in force; End puts the main menu bar back.
    QVERIFY(window_->action(Command::RubyTable)->isChecked());
    QTest::keyClick(text(), Qt::Key_T, Qt::ControlModifier);
    QVERIFY(!window_->table_shown());
    window_->Dispatch(Command::VerifyEnd);
    QVERIFY(!pane());
    QCOMPARE(VisibleMenus(), (QStringList{"&File", "&Edit", "&Search", "&Phonic", "F&ormat",
                                          "&View", "&Help"}));
    QVERIFY(!window_->action(Command::RubyTable)->isChecked());
    QCOMPARE(text()->width(), w);
  }

  // New entries, new readings and deletions change the pane in place.
  void KeepsUpWithTheList() {
    window_->LoadText(QStringLiteral("日本の夜空に光る星\n心"));
    window_->Dispatch(Command::RubyMode);
    QVERIFY(window_->AnnotateRange(3, 5, u"よぞら"));
    text()->PutCaret(0);
    window_->Dispatch(Command::Verify);
    ExpectVerifyText();
    QVERIFY(window_->AnnotateRange(0, 2, u"にほん"));
    ExpectVerifyText();
    QCOMPARE(pane()->FormatAt(1).foreground().color(), kAnnotated);
    QVERIFY(window_->AnnotateRange(8, 9, u""));
    ExpectVerifyText();
    QVERIFY(window_->AnnotateRange(10, 11, u"こころ"));
    ExpectVerifyText();

    // A new reading through the text window's Pronunce key.
    text()->PutCaret(4);
    prompter_->dialog_scripts = {AcceptAs(QStringLiteral("よるぞら"))};
    window_->Dispatch(Command::PronounceAnnotation);
    ExpectVerifyText();

    // Deleting 夜空 puts its base back in black.
    text()->SetSelection(3, 4);
    window_->Dispatch(Command::DeleteAnnotation);
    ExpectVerifyText();
    QCOMPARE(pane()->toPlainText().mid(4, 2), QStringLiteral("夜空"));
    QCOMPARE(pane()->FormatAt(4).foreground().color(), QColor(Qt::black));
    QVERIFY(!pane()->FormatAt(4).fontUnderline());

    // Deleting from the pane's own pop-up: the whole verify text of 星 and こころ.
    const int a = static_cast<int>(pane()->toPlainText().indexOf(QStringLiteral("光る")));
    pane()->SetSelection(a + 2, static_cast<int>(pane()->toPlainText().size()));
    prompter_->menu_scripts = {Choose(QStringLiteral("Delete"))};
    QTest::mouseRelease(pane()->viewport(), Qt::RightButton, {}, QPoint(5, 5));
    ExpectVerifyText();
    QCOMPARE(window_->list().total_count(), 1);
    QCOMPARE(window_->table()->rowCount(), 1);

    // The current entry is bold and underlined in both panes.
    text()->PutCaret(1);
    QTest::keyClick(text(), Qt::Key_Right);
    QVERIFY(pane()->FormatAt(0).fontUnderline());
    QTest::keyClick(text(), Qt::Key_End);
    QVERIFY(!pane()->FormatAt(0).fontUnderline());
  }

  void ScrollsTogetherBothWays() {
    QStringList lines;
    for (int i = 0; i < 300; ++i) lines << QStringLiteral("日本の歌 %1").arg(i);
    window_->LoadText(lines.join(u'\n'));
    window_->Dispatch(Command::RubyMode);
    QVERIFY(window_->AnnotateRange(0, 2, u"にほん"));
    window_->Dispatch(Command::Verify);
    QScrollBar* mine = text()->verticalScrollBar();
    QScrollBar* theirs = pane()->verticalScrollBar();
    QVERIFY(mine->maximum() > 100);
    QWheelEvent wheel(QPointF(20, 20), text()->viewport()->mapToGlobal(QPointF(20, 20)),
                      QPoint(), QPoint(0, -360), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(text()->viewport(), &wheel);
    QVERIFY(mine->value() > 0);
    QCOMPARE(theirs->value(), mine->value());
    theirs->setValue(theirs->value() + 57);
    QCOMPARE(mine->value(), theirs->value());
    theirs->setValue(0);
    QCOMPARE(mine->value(), 0);
  }

  void LeavingRubyModeEndsVerify() {
    window_->LoadText(QStringLiteral("日本"));
    window_->Dispatch(Command::RubyMode);
    window_->Dispatch(Command::Verify);
    QVERIFY(pane());
    prompter_->answers = {Prompter::Answer::Ok};
    window_->Dispatch(Command::New);
    QVERIFY(!pane());
    QVERIFY(VisibleMenus().contains(QStringLiteral("&File")));
  }

  // The file holds the brackets form; the editor's changes come back as text and entries.
  void ExternalEditorRoundTrip() {
    Nihongo();
    ScriptEditor(QStringLiteral("cp '%1/reply.bin' \"$1\"").arg(dir_.path()));
    WriteReply(QStringLiteral("日本(にっぽん)語(ご)です\r\n星(ほし)！"));
    window_->Dispatch(Command::Verify);
    window_->Dispatch(Command::ExternalEditor);
    QCOMPARE(Read(QStringLiteral("seen.bin")), QStringLiteral("日本(にほん)語()です").toUtf8());
    const QString path = QString::fromUtf8(Read(QStringLiteral("path.txt")));
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    QVERIFY(QFileInfo(path).fileName().startsWith(QStringLiteral("orvi-")));
    QVERIFY(!path.contains(u' '));
    QCOMPARE(Read(QStringLiteral("mode.txt")).trimmed(), QByteArray("600"));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(text()->toPlainText(), QStringLiteral("日本語です\n星！"));
    const auto entries = window_->list().Entries();
    QCOMPARE(entries.size(), std::size_t{3});
    QCOMPARE(ToQString(entries[0]->reading), QStringLiteral("にっぽん"));
    QCOMPARE(ToQString(entries[1]->reading), QStringLiteral("ご"));
    QCOMPARE(entries[2]->start, 6);  // on the second line, at its text offset
    QCOMPARE(window_->table()->rowCount(), 3);
    QCOMPARE(text()->FormatAt(6).foreground().color(), kAnnotated);
    QVERIFY(window_->ruby_mode());
    QVERIFY(window_->modified());  // the text changed: closing now would lose it
    ExpectVerifyText();
    QVERIFY(prompter_->questions.isEmpty());
  }

  // The file is UTF-8 with LF line ends, so that the usual tools edit it in place; what they
  // write back comes in with CR LF line ends again.
  void ExternalEditorFileIsUtf8WithLf() {
    window_->LoadText(QStringLiteral("日本\n空"));
    window_->Dispatch(Command::RubyMode);
    QVERIFY(window_->AnnotateRange(0, 2, u"にほん"));
    ScriptEditor(QStringLiteral("sed -i 's/にほん/にっぽん/; s/空/空(そら)/' \"$1\""));
    window_->Dispatch(Command::ExternalEditor);
    QCOMPARE(Read(QStringLiteral("seen.bin")), QStringLiteral("日本(にほん)\n空").toUtf8());
    QCOMPARE(text()->toPlainText(), QStringLiteral("日本\n空"));
    QCOMPARE(text()->WholeText(), std::u16string(u"日本\r\n空"));
    const auto entries = window_->list().Entries();
    QCOMPARE(entries.size(), std::size_t{2});
    QCOMPARE(ToQString(entries[0]->reading), QStringLiteral("にっぽん"));
    QCOMPARE(entries[1]->start, 3);  // on the second line, at its text offset
    QCOMPARE(ToQString(entries[1]->reading), QStringLiteral("そら"));
    QVERIFY(prompter_->questions.isEmpty());
  }

  // The round trip is one step: Undo brings back the text and its readings together, Redo
  // the edited ones, and the steps before and after it stay in their places.
  void ExternalEditorIsOneUndoStep() {
    Nihongo();
    ScriptEditor(QStringLiteral("cp '%1/reply.bin' \"$1\"").arg(dir_.path()));
    WriteReply(QStringLiteral("日本(にっぽん)の歌(うた)と空"));
    window_->Dispatch(Command::Verify);
    window_->Dispatch(Command::ExternalEditor);
    QCOMPARE(text()->toPlainText(), QStringLiteral("日本の歌と空"));
    QVERIFY(window_->AnnotateRange(5, 6, u"そら"));

    // Undo: the annotation made after the round trip, then the round trip itself.
    window_->Dispatch(Command::Undo);
    QCOMPARE(text()->toPlainText(), QStringLiteral("日本の歌と空"));
    QCOMPARE(window_->list().total_count(), 2);
    window_->Dispatch(Command::Undo);
    QCOMPARE(text()->toPlainText(), QStringLiteral("日本語です"));
    auto entries = window_->list().Entries();
    QCOMPARE(entries.size(), std::size_t{2});
    QCOMPARE(ToQString(entries[0]->reading), QStringLiteral("にほん"));
    QCOMPARE(entries[1]->start, 2);
    QCOMPARE(window_->table()->rowCount(), 2);
    QCOMPARE(text()->FormatAt(2).foreground().color(), kAnnotated);
    QCOMPARE(text()->FormatAt(3).foreground().color(), QColor(Qt::black));
    QCOMPARE(window_->StatusPartText(1), QStringLiteral("Filled/Total:  1/2 rubies"));
    ExpectVerifyText();
    // The annotations made before the editor are the next steps back.
    window_->Dispatch(Command::Undo);
    QCOMPARE(window_->list().total_count(), 1);
    QCOMPARE(text()->toPlainText(), QStringLiteral("日本語です"));

    // Redo: the annotation, the edited text with its readings, the annotation after it.
    for (int i = 0; i < 3; ++i) window_->Dispatch(Command::Redo);
    QCOMPARE(text()->toPlainText(), QStringLiteral("日本の歌と空"));
    entries = window_->list().Entries();
    QCOMPARE(entries.size(), std::size_t{3});
    QCOMPARE(ToQString(entries[1]->reading), QStringLiteral("うた"));
    QCOMPARE(ToQString(entries[2]->reading), QStringLiteral("そら"));
    QCOMPARE(window_->table()->rowCount(), 3);
    QCOMPARE(text()->FormatAt(3).foreground().color(), kAnnotated);
    ExpectVerifyText();
    QVERIFY(!window_->action(Command::Redo)->isEnabled());
    QVERIFY(window_->modified());
  }

  // An editor that returns at once without a change is taken to have handed the file on: the
  // user says when it is saved.
  void UnchangedFileAfterAQuickReturnAsks() {
    Nihongo();
    ScriptEditor(QStringLiteral("true"));
    prompter_->answers = {Prompter::Answer::Ok};
    window_->Dispatch(Command::ExternalEditor);
    QCOMPARE(prompter_->questions.size(), 1);
    const auto entries = window_->list().Entries();
    QCOMPARE(entries.size(), std::size_t{2});
    QCOMPARE(entries[0]->end, 2);
    QCOMPARE(ToQString(entries[0]->reading), QStringLiteral("にほん"));
    QCOMPARE(entries[1]->start, 2);
    QVERIFY(entries[1]->reading.empty());
    QVERIFY(!window_->modified());  // the same text: nothing for Exit to ask about
  }

  void FilesThatCannotComeBackLeaveTheDocument_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("questions");
    QTest::newRow("emptied") << ": > \"$1\"" << QStringList{};
    QTest::newRow("odd length") << "printf '\\377\\376a' > \"$1\"" << QStringList{};
    QTest::newRow("deleted") << "rm \"$1\"" << QStringList{"CreateFile failed."};
  }
  void FilesThatCannotComeBackLeaveTheDocument() {
    QFETCH(QString, action);
    QFETCH(QStringList, questions);
    Nihongo();
    ScriptEditor(action);
    prompter_->answers = {Prompter::Answer::Ok};
    window_->Dispatch(Command::ExternalEditor);
    QCOMPARE(prompter_->questions, questions);
    QCOMPARE(text()->toPlainText(), QStringLiteral("日本語です"));
    QCOMPARE(window_->list().total_count(), 2);
    QCOMPARE(window_->table()->rowCount(), 2);
    QVERIFY(window_->isVisible());
    const QString path = QString::fromUtf8(Read(QStringLiteral("path.txt")));
    QFile::remove(path);
    prompter_->answers.clear();
  }

  // Editors that save in UTF-8 whatever they read are understood; bytes that are neither
  // UTF-16 nor UTF-8 (here Shift-JIS) leave the document and say where the file is.
  void RewrittenAsUtf8OrNeither() {
    Nihongo();
    ScriptEditor(QStringLiteral("printf '\\357\\273\\277日本(にっぽん)語です\\n星(ほし)' > \"$1\""));
    window_->Dispatch(Command::ExternalEditor);
    QVERIFY(prompter_->questions.isEmpty());
    QCOMPARE(text()->toPlainText(), QStringLiteral("日本語です\n星"));
    auto entries = window_->list().Entries();
    QCOMPARE(entries.size(), std::size_t{2});
    QCOMPARE(ToQString(entries[0]->reading), QStringLiteral("にっぽん"));
    QCOMPARE(entries[1]->start, 6);

    ScriptEditor(QStringLiteral("printf '\\202\\240\\202\\242' > \"$1\""));
    prompter_->answers = {Prompter::Answer::Ok};
    window_->Dispatch(Command::ExternalEditor);
    const QString path = QString::fromUtf8(Read(QStringLiteral("path.txt")));
    QCOMPARE(prompter_->questions,
             QStringList{QStringLiteral("The edited text is neither UTF-16 nor UTF-8; the "
                                        "document was left as it was. The file is kept:\n") +
                         path});
    QVERIFY(QFile::exists(path));
    QFile::remove(path);
    QCOMPARE(text()->toPlainText(), QStringLiteral("日本語です\n星"));
    QCOMPARE(window_->list().total_count(), 2);
  }

  void EditorThatCannotStartSaysSo() {
    Nihongo();
    qputenv("VISUAL", dir_.filePath(QStringLiteral("no-such-editor")).toUtf8());
    prompter_->answers = {Prompter::Answer::Ok};
    window_->Dispatch(Command::ExternalEditor);
    QCOMPARE(prompter_->questions.size(), 1);
    QVERIFY(prompter_->questions.front().contains(QStringLiteral("could not be started")));
    QCOMPARE(window_->list().total_count(), 2);
  }
};

QTEST_MAIN(VerifyTest)
#include "verify_test.moc"
