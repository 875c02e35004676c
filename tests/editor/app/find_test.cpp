// Advanced Find with its Ruby Set Mode, Find Next from the main window, and Go To.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

#include "editor/app/find_dialog.h"
#include "editor/app/go_to_dialog.h"
#include "editor/app/main_window.h"
#include "editor/app/qt_text.h"
#include "editor/app/ruby_table.h"
#include "fakes.h"
#include "main_window_fixture.h"

using namespace orvi;
using namespace orvi::testing;

namespace {
// The status bar's first part shows this after a Find Next that did not go past either end; the
// tests compare against it to see that a wrap note has been replaced by the next ordinary search.
const QString kSearchHint =
    QStringLiteral("To experience powerful search, click Adv Find in the Search menu.");
}  // namespace

// QTest runs every private slot below as a test function, calling init before it and cleanup after
// it, so each test and each data row starts from a window made fresh by MakeWindow.
class FindTest : public MainWindowFixture<> {
  Q_OBJECT

 private:
  // QTextCursor::selectedText returns line breaks as U+2029 rather than '\n', so this helper is
  // compared only against selections that stay on one line.
  QString Selected() { return text()->textCursor().selectedText(); }

  // A second AdvFind while the dialog is open brings back the same dialog, so this may also be
  // called to reach a dialog that is already showing.
  FindDialog* OpenFind() {
    window_->Dispatch(Command::AdvFind);
    return window_->find_dialog();
  }
  // QTRY_VERIFY keeps running the event loop until the window no longer holds a dialog, so a
  // following OpenFind makes a new dialog instead of returning the one being closed.
  void CloseFind() {
    window_->find_dialog()->cancel_button()->click();
    QTRY_VERIFY(!window_->find_dialog());
  }

 private slots:
  void init() { MakeWindow(false); }
  void cleanup() { CloseWindow(); }

  // Enable Replace outside Ruby Mode, Ruby Set Mode inside it; both cleared at each opening,
  // the other options kept for the run.
  void OpeningStateInAndOutOfRubyMode() {
    window_->LoadText(QStringLiteral("abc"));
    FindDialog* d = OpenFind();
    QVERIFY(d && d->isVisible() && !d->isModal());
    QCOMPARE(d->windowTitle(), QStringLiteral("Advanced Find"));
    window_->Dispatch(Command::AdvFind);  // already open: nothing new
    QCOMPARE(window_->find_dialog(), d);
    QVERIFY(!d->ruby_set_box()->isEnabled());
    QVERIFY(d->enable_replace_box()->isEnabled());
    QVERIFY(!d->replace_button()->isEnabled() && !d->replace_with()->isEnabled());
    QVERIFY(d->down_button()->isChecked());
    d->enable_replace_box()->click();
    QVERIFY(d->replace_button()->isEnabled() && d->replace_all_button()->isEnabled());
    d->match_case_box()->click();
    d->up_button()->click();
    // With the caret after "abc" and Up checked, the search runs backwards from offset 3 and
    // selects the "b" at offset 1.
    text()->PutCaret(3);
    d->find_what()->setText(QStringLiteral("b"));
    d->find_next_button()->click();
    QCOMPARE(Selected(), QStringLiteral("b"));
    CloseFind();

    // Find What, Match Case and Up were set in the first opening and must come back after Ruby
    // Mode is entered; only the two mode boxes are reset.
    window_->Dispatch(Command::RubyMode);
    d = OpenFind();
    QCOMPARE(d->find_what()->text(), QStringLiteral("b"));
    QVERIFY(d->match_case_box()->isChecked());
    QVERIFY(d->up_button()->isChecked());
    QVERIFY(!d->enable_replace_box()->isChecked() && !d->enable_replace_box()->isEnabled());
    QVERIFY(d->ruby_set_box()->isEnabled() && !d->ruby_set_box()->isChecked());
    QVERIFY(!d->replace_button()->isEnabled());
    d->ruby_set_box()->click();
    QCOMPARE(d->replace_label()->text(), QStringLiteral("Ruby With:"));
    QCOMPARE(d->replace_button()->text(), QStringLiteral("Ruby"));
    QCOMPARE(d->replace_all_button()->text(), QStringLiteral("Ruby All"));
    QVERIFY(d->replace_button()->isEnabled() && d->replace_with()->isEnabled());
    CloseFind();
    // Reopening unchecks Ruby Set Mode, and the Replace button's caption goes back with it.
    d = OpenFind();
    QVERIFY(!d->ruby_set_box()->isChecked());
    QCOMPARE(d->replace_button()->text(), QStringLiteral("Replace"));
  }

  void FindNextBothWaysAndNotFound() {
    // In "cat\ncat dog" the two occurrences start at offsets 0 and 4, the break counting as one
    // character.
    window_->LoadText(QStringLiteral("cat\ncat dog"));
    FindDialog* d = OpenFind();
    d->find_what()->setText(QStringLiteral("cat"));
    d->find_next_button()->click();
    QCOMPARE(text()->SelectionStart(), 0);
    d->find_next_button()->click();
    QCOMPARE(text()->SelectionStart(), 4);
    QCOMPARE(window_->StatusPartText(0), kSearchHint);
    // Past the last one the search goes on from the top, and the status bar says so.
    d->find_next_button()->click();
    QCOMPARE(text()->SelectionStart(), 0);
    // WrappedNote's argument follows the direction: true after running past the end going down,
    // false after running past the start going up.
    QCOMPARE(window_->StatusPartText(0), WrappedNote(true));
    // Upwards from the first one it goes on from the bottom.
    d->up_button()->click();
    d->find_next_button()->click();
    QCOMPARE(text()->SelectionStart(), 4);
    QCOMPARE(window_->StatusPartText(0), WrappedNote(false));
    // Going up from offset 4 reaches offset 0 without passing the start, so the wrap note gives
    // way to the ordinary hint.
    d->find_next_button()->click();
    QCOMPARE(text()->SelectionStart(), 0);
    QCOMPARE(window_->StatusPartText(0), kSearchHint);
    // A text that is nowhere is not found, and the selection stays.
    d->find_what()->setText(QStringLiteral("cow"));
    // The fake prompter takes its answers from this list and records each message text in
    // questions, so one Ok answers the single not-found message.
    prompter_->answers = {Prompter::Answer::Ok};
    d->find_next_button()->click();
    QCOMPARE(prompter_->questions, QStringList{"Text not found."});
    QCOMPARE(text()->SelectionStart(), 0);
    d->find_what()->setText(QStringLiteral("cat"));
    // Whole Word skips "cat" inside a word.
    window_->LoadText(QStringLiteral("concat cat"));
    d->down_button()->click();
    d->whole_word_box()->click();
    d->find_next_button()->click();
    QCOMPARE(text()->SelectionStart(), 7);
    // An empty Find What does nothing and says nothing.
    d->find_what()->clear();
    d->find_next_button()->click();
    QCOMPARE(prompter_->questions.size(), 1);
  }

  // Replace acts only on a selection that is exactly Find What; with Match Case off the search
  // still finds other letter cases, which Replace All replaces.
  void ReplaceOneAndAllWithMatchCaseOff() {
    window_->LoadText(QStringLiteral("Abc abc"));
    FindDialog* d = OpenFind();
    d->enable_replace_box()->click();
    d->find_what()->setText(QStringLiteral("abc"));
    d->replace_with()->setText(QStringLiteral("X"));
    d->find_next_button()->click();
    QCOMPARE(Selected(), QStringLiteral("Abc"));
    d->replace_button()->click();  // moves on instead
    QCOMPARE(text()->toPlainText(), QStringLiteral("Abc abc"));
    // The first Replace changed nothing, so the text must not be marked modified; the search moved
    // on to the lower-case "abc" at offset 4.
    QCOMPARE(text()->SelectionStart(), 4);
    QVERIFY(!window_->modified());
    d->replace_button()->click();
    QCOMPARE(text()->toPlainText(), QStringLiteral("Abc X"));
    QVERIFY(window_->modified());

    // Loading a new text is followed by a Replace All upwards; Match Case is still off, so "Abc",
    // "abc" and "ABC" are all replaced.
    window_->LoadText(QStringLiteral("Abc abc ABC"));
    d->up_button()->click();
    d->replace_all_button()->click();
    QCOMPARE(text()->toPlainText(), QStringLiteral("X X X"));
    // After Replace All the Up choice is still checked in the dialog and also in the window's own
    // find options.
    QVERIFY(d->up_button()->isChecked());
    QVERIFY(!window_->find_options().down);
  }

  void ReplaceAllWithEmptyReplacementDoesNothing() {
    // Replace With is left empty here, so Replace All must leave all three "a" characters and the
    // modified flag as they are.
    window_->LoadText(QStringLiteral("aaa"));
    FindDialog* d = OpenFind();
    d->enable_replace_box()->click();
    d->find_what()->setText(QStringLiteral("a"));
    d->replace_all_button()->click();
    QCOMPARE(text()->toPlainText(), QStringLiteral("aaa"));
    QVERIFY(!window_->modified());
    // Nothing found: the direction is still restored.
    d->up_button()->click();
    d->find_what()->setText(QStringLiteral("zzz"));
    d->replace_with()->setText(QStringLiteral("y"));
    d->replace_all_button()->click();
    QVERIFY(d->up_button()->isChecked());
    // A Replace All that finds nothing shows no message.
    QVERIFY(prompter_->questions.isEmpty());
  }

  // Ruby All over three occurrences, one already annotated: two new entries, the old one kept.
  void RubyAllSkipsTheAnnotatedOccurrence() {
    // Each character is one UTF-16 unit, so the occurrences of 漢字 start at 0, 3 and 6; only the
    // middle one is annotated beforehand.
    window_->LoadText(QStringLiteral("漢字と漢字と漢字"));
    window_->Dispatch(Command::RubyMode);
    QVERIFY(window_->AnnotateRange(3, 5, u"かん"));
    FindDialog* d = OpenFind();
    d->ruby_set_box()->click();
    d->up_button()->click();
    d->find_what()->setText(QStringLiteral("漢字"));
    d->replace_with()->setText(QStringLiteral("かんじ"));
    d->replace_all_button()->click();
    const auto entries = window_->list().Entries();
    // Entries come back ordered by start, so the pre-existing かん entry at offset 3 sits between
    // the two new ones.
    QCOMPARE(entries.size(), std::size_t{3});
    QCOMPARE(entries[0]->start, 0);
    QCOMPARE(ToQString(entries[0]->reading), QStringLiteral("かんじ"));
    QCOMPARE(ToQString(entries[1]->reading), QStringLiteral("かん"));
    QCOMPARE(entries[2]->start, 6);
    QCOMPARE(ToQString(entries[2]->reading), QStringLiteral("かんじ"));
    QCOMPARE(window_->table()->rowCount(), 3);
    // Annotated text is drawn in this colour, and the Ruby All entry at offset 6 has it too;
    // annotating never changes the characters or the modified flag.
    QCOMPARE(text()->FormatAt(6).foreground().color(), QColor(255, 0, 128));
    QCOMPARE(text()->toPlainText(), QStringLiteral("漢字と漢字と漢字"));
    QVERIFY(!window_->modified());
    QVERIFY(d->up_button()->isChecked());
  }

  // 62 is the longest reading these rows keep; a 63-character reading still makes an entry, but
  // with an empty reading, as the loop at the end checks.
  void RubyReadingLengthRules_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("kept");
    QTest::newRow("62 kept") << 62 << true;
    QTest::newRow("63 dropped") << 63 << false;
  }
  void RubyReadingLengthRules() {
    QFETCH(int, length);
    QFETCH(bool, kept);
    window_->LoadText(QStringLiteral("空と空"));
    window_->Dispatch(Command::RubyMode);
    FindDialog* d = OpenFind();
    d->ruby_set_box()->click();
    d->find_what()->setText(QStringLiteral("空"));
    const QString reading(length, QChar(u'あ'));
    d->replace_with()->setText(reading);
    // Ruby one: the first press finds, the second annotates and moves on.
    d->replace_button()->click();
    QVERIFY(window_->list().empty());
    d->replace_button()->click();
    QCOMPARE(window_->list().total_count(), 1);
    QCOMPARE(text()->SelectionStart(), 2);
    d->replace_all_button()->click();
    const auto entries = window_->list().Entries();
    QCOMPARE(entries.size(), std::size_t{2});
    for (const RubyEntry* e : entries) {
      QCOMPARE(ToQString(e->reading), kept ? reading : QString());
    }
  }

  // A run of 31 characters is never annotated, by Ruby or by Ruby All.
  void RubyRefusesLongRuns() {
    // Thirty-one copies of one character make a run one past the 30-character limit named in the
    // message below.
    const QString run(31, QChar(u'漢'));
    window_->LoadText(run);
    window_->Dispatch(Command::RubyMode);
    FindDialog* d = OpenFind();
    d->ruby_set_box()->click();
    d->find_what()->setText(run);
    d->replace_with()->setText(QStringLiteral("かん"));
    d->find_next_button()->click();
    QCOMPARE(Selected(), run);
    // Ruby says why it does nothing.
    prompter_->answers = {Prompter::Answer::Ok};
    d->replace_button()->click();
    QCOMPARE(prompter_->questions,
             QStringList{"The found text is longer than 30 characters; Ruby annotates shorter "
                         "runs only."});
    // With Ruby All the over-long run is also refused, leaving the list empty.
    d->replace_all_button()->click();
    QVERIFY(window_->list().empty());
  }

  void F3SearchesAgainFromTheMainWindow() {
    window_->LoadText(QStringLiteral("one two one"));
    window_->Dispatch(Command::FindNext);  // no earlier search: the dialog opens
    FindDialog* d = window_->find_dialog();
    QVERIFY(d);
    d->find_what()->setText(QStringLiteral("one"));
    d->find_next_button()->click();
    CloseFind();
    // The dialog is closed, but the remembered "one" lets F3 search from the selection at offset 0
    // to the next "one" at offset 8 without reopening it.
    window_->Dispatch(Command::FindNext);
    QCOMPARE(text()->SelectionStart(), 8);
    QVERIFY(!window_->find_dialog());
    window_->Dispatch(Command::FindNext);  // from the top again
    QCOMPARE(text()->SelectionStart(), 0);
    QCOMPARE(window_->StatusPartText(0), WrappedNote(true));
    // The new text has no "one", and F3 still searches for the remembered word, so the not-found
    // message comes.
    window_->LoadText(QStringLiteral("two"));
    prompter_->answers = {Prompter::Answer::Ok};
    window_->Dispatch(Command::FindNext);
    QCOMPARE(prompter_->questions, QStringList{"Text not found."});
  }

  // Ruby without an occurrence to act on says why; in Ruby Mode the entry that Find or F3
  // selects becomes current, with its table row.
  void RubyTellsWhyAndTheCurrentEntryFollows() {
    // Both 花 are annotated, at offsets 0 and 4, so every search hit lands on an entry and makes it
    // current.
    window_->LoadText(QStringLiteral("花と空と花"));
    window_->Dispatch(Command::RubyMode);
    QVERIFY(window_->AnnotateRange(0, 1, u"はな"));
    QVERIFY(window_->AnnotateRange(4, 5, u"はな"));
    text()->PutCaret(2);
    FindDialog* d = OpenFind();
    d->find_what()->setText(QStringLiteral("花"));
    d->find_next_button()->click();
    const auto entries = window_->list().Entries();
    QCOMPARE(window_->list().current(), entries[1]);
    QCOMPARE(table()->currentRow(), 1);
    d->find_next_button()->click();  // wraps to the first
    QCOMPARE(window_->list().current(), entries[0]);
    QCOMPARE(table()->currentRow(), 0);
    CloseFind();
    window_->Dispatch(Command::FindNext);
    QCOMPARE(window_->list().current(), entries[1]);

    d = OpenFind();
    d->ruby_set_box()->click();
    d->replace_with()->setText(QStringLiteral("そら"));
    // Three Ok answers cover the three messages these Ruby presses bring: empty Find What, nothing
    // found, and an occurrence already annotated.
    prompter_->answers = {Prompter::Answer::Ok, Prompter::Answer::Ok, Prompter::Answer::Ok};
    d->find_what()->clear();
    d->replace_button()->click();
    d->find_what()->setText(QStringLiteral("星"));
    d->replace_button()->click();
    d->find_what()->setText(QStringLiteral("花"));
    text()->PutCaret(0);
    d->replace_button()->click();  // finds the annotated 花 first
    QCOMPARE(Selected(), QStringLiteral("花"));
    d->replace_button()->click();  // it already has its annotation
    QCOMPARE(prompter_->questions,
             (QStringList{"Type the text to annotate in Find What.", "Text not found.",
                          "The found text cannot be annotated: it holds a blank, or overlaps a "
                          "run that is annotated already."}));
    QCOMPARE(window_->list().Entries().size(), std::size_t{2});
  }

  void GoToLines_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("caret");
    QTest::addColumn<bool>("too_far");
    QTest::newRow("last line") << "3" << 7 << false;
    QTest::newRow("first line") << "1" << 0 << false;
    QTest::newRow("0 is the caret's line") << "0" << 4 << false;
    QTest::newRow("not a number") << "x" << 4 << false;
    QTest::newRow("beyond the last") << "4" << 5 << true;
  }
  void GoToLines() {
    QFETCH(QString, typed);
    QFETCH(int, caret);
    QFETCH(bool, too_far);
    window_->LoadText(QStringLiteral("abc\nde\nfgh"));
    text()->PutCaret(5);
    QString shown;
    prompter_->answers = {Prompter::Answer::Ok};
    // The fake prompter hands the Go To dialog to this script while Dispatch(Command::GoTo) is
    // still running, so it reads the offered line number, types and clicks OK.
    prompter_->other_dialog_script = [&](QDialog& dialog) {
      auto* d = qobject_cast<GoToDialog*>(&dialog);
      QVERIFY(d);
      QCOMPARE(d->windowTitle(), QStringLiteral("Go To"));
      shown = d->line_edit()->text();
      d->line_edit()->setText(typed);
      d->ok_button()->click();
      // Too far: the message, and the dialog stays open until Cancel.
      QCOMPARE(d->result(), too_far ? 0 : int(QDialog::Accepted));
      if (too_far) d->cancel_button()->click();
    };
    // The caret must end as a bare caret with no selection, at the start of the chosen line or,
    // for the too-far row, still at 5.
    window_->Dispatch(Command::GoTo);
    QCOMPARE(shown, QStringLiteral("2"));
    QCOMPARE(text()->SelectionStart(), caret);
    QCOMPARE(text()->SelectionEnd(), caret);
    QCOMPARE(prompter_->questions,
             too_far ? QStringList{"Line number exceeds the maximum. The text has 3 lines."}
                     : QStringList{});
    // Outside the too-far row no message is shown, so the queued Ok is never used and is cleared
    // before the test ends.
    if (!too_far) prompter_->answers.clear();
  }
};

// QTEST_MAIN makes the application object and runs all the test slots; the .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(FindTest)
#include "find_test.moc"
