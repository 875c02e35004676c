// The habits of a desktop editor: the title, what is remembered between runs, Recent Files,
// Undo and Redo of typing, the keys every editor has, and the name Save As proposes.
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "editor/app/app_settings.h"
#include "editor/app/main_window.h"
#include "editor/app/qt_text.h"
#include "editor/app/reading_overlay.h"
#include "editor/app/recent_files.h"
#include "fakes.h"
#include "main_window_fixture.h"

using namespace orvi;
using namespace orvi::testing;

class DesktopHabitsTest : public MainWindowFixture<> {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  QTemporaryDir settings_dir_;

  // A UTF-16 file with its signature: opened without a question.
  QString WriteLyric(const QString& name, const QString& text) {
    const QString path = dir_.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : text) {
      bytes.append(static_cast<char>(c.unicode() & 0xFF));
      bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    f.write(bytes);
    return path;
  }
  QString Caption() { return MainWindow::Title(); }
  QStringList RecentMenuItems() {
    QMenu* menu = window_->recent_menu();
    emit menu->aboutToShow();
    QStringList items;
    for (QAction* a : menu->actions()) items << a->text();
    return items;
  }
  // The window closes as File > Exit closes it, keeping its settings.
  void Restart() {
    window_->Dispatch(Command::Exit);
    QVERIFY(!window_->isVisible());
    CloseWindow();
    MakeWindow(false);
    window_->RestoreSettings();
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid() && settings_dir_.isValid());
    // Every window of these tests reads and writes a settings file of its own folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_dir_.path());
  }
  void init() {
    QFile::remove(settings_dir_.filePath(QStringLiteral("orvi/orvi.conf")));
    MakeWindow(false, Wait::Active);
  }
  void cleanup() { CloseWindow(); }

  void TitleShowsTheFileAndItsModifiedMark() {
    QCOMPARE(window_->windowTitle(), Caption());
    const QString path = WriteLyric(QStringLiteral("lied.txt"), QStringLiteral("夜の歌"));
    QVERIFY(window_->OpenPath(path));
    QCOMPARE(window_->windowTitle(), QStringLiteral("lied.txt \u2013 ") + Caption());
    QTest::keyClicks(text(), QStringLiteral("x"));
    QCOMPARE(window_->windowTitle(), QStringLiteral("lied.txt* \u2013 ") + Caption());
    window_->Dispatch(Command::Save);
    QCOMPARE(window_->windowTitle(), QStringLiteral("lied.txt \u2013 ") + Caption());
    // An annotation is a modification too.
    window_->Dispatch(Command::RubyMode);
    QVERIFY(window_->AnnotateRange(0, 1, u"よる"));
    QCOMPARE(window_->windowTitle(), QStringLiteral("lied.txt* \u2013 ") + Caption());
  }

  void SettingsSurviveARestart() {
    window_->RestoreSettings();  // nothing kept yet: the usual start
    QVERIFY(window_->auto_hint());
    window_->resize(640, 480);
    window_->Dispatch(Command::AutoHint);
    window_->Dispatch(Command::MultipleSelect);
    window_->Dispatch(Command::ModeManual);
    window_->Dispatch(Command::ScopeSelected);
    window_->Dispatch(Command::ReadingsAboveText);
    window_->Dispatch(Command::AutoDetect);
    window_->document().set_remembered_code_page(932);
    ExportSettings& exported = window_->export_settings();
    ApplyTagType(exported, common::MarkupDialect::Html);
    exported.options.use_css = true;
    exported.kana.colour_index = 3;
    exported.kana.custom_colour.reset();
    exported.kanji.custom_colour = 0x123456u;
    exported.kanji.size = FromQString(QStringLiteral("2"));
    exported.kana.italic = true;
    const QString path = WriteLyric(QStringLiteral("song.txt"), QStringLiteral("空"));
    prompter_->files = {path};
    window_->Dispatch(Command::Open);
    Restart();

    QCOMPARE(window_->size(), QSize(640, 480));
    QVERIFY(!window_->auto_hint());
    QVERIFY(!window_->action(Command::AutoHint)->isChecked());
    QVERIFY(window_->multiple_select());
    QVERIFY(window_->action(Command::ModeManual)->isChecked());
    QVERIFY(window_->action(Command::ScopeSelected)->isChecked());
    QVERIFY(!window_->readings_shown());
    QVERIFY(!window_->action(Command::AutoDetect)->isChecked());
    QCOMPARE(window_->remembered_code_page(), 932u);
    const ExportSettings& back = window_->export_settings();
    QCOMPARE(back.options.tag_type, common::MarkupDialect::Html);
    QVERIFY(back.options.use_css);
    QCOMPARE(back.kana.colour_index, std::optional<int>(3));
    QVERIFY(!back.kana.custom_colour);
    QCOMPARE(back.kanji.custom_colour, std::optional<std::uint32_t>(0x123456u));
    QCOMPARE(ToQString(back.kanji.size), QStringLiteral("2"));
    QVERIFY(back.kana.italic);
    QCOMPARE(window_->recent_files().paths(), QStringList{path});
    // The Open dialog starts in the folder last used.
    prompter_->files = {QString()};
    window_->Dispatch(Command::Open);
    QCOMPARE(prompter_->file_requests.back().folder, dir_.path());
  }

  // A settings file with values out of range changes nothing.
  void BadSettingsAreIgnored() {
    {
      QSettings bad(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("orvi"),
                    QStringLiteral("orvi"));
      bad.setValue(QStringLiteral("codePage"), 12345);
      bad.setValue(QStringLiteral("export/tagType"), 7);
      bad.setValue(QStringLiteral("exportKana/colour"), 99);
      bad.setValue(QStringLiteral("window/geometry"), QByteArray("junk"));
    }
    window_->RestoreSettings();
    QCOMPARE(window_->remembered_code_page(), 0u);
    QCOMPARE(window_->export_settings().options.tag_type, common::MarkupDialect::Brackets);
    QVERIFY(!window_->export_settings().kana.colour_index);
  }

  void RecentFilesNewestFirstAndAFileThatIsGone() {
    window_->RestoreSettings();
    QCOMPARE(RecentMenuItems(), QStringList{"(none)"});
    const QString a = WriteLyric(QStringLiteral("a.txt"), QStringLiteral("一"));
    const QString b = WriteLyric(QStringLiteral("b.txt"), QStringLiteral("二"));
    QVERIFY(window_->OpenPath(a));
    QVERIFY(window_->OpenPath(b));
    QVERIFY(window_->OpenPath(a));
    QCOMPARE(window_->recent_files().paths(), (QStringList{a, b}));
    QCOMPARE(RecentMenuItems(), (QStringList{"&1 " + a, "&2 " + b}));
    // Save As puts the new name first.
    const QString c = dir_.filePath(QStringLiteral("c.txt"));
    prompter_->files = {c};
    window_->Dispatch(Command::SaveAs);
    QCOMPARE(window_->recent_files().paths(), (QStringList{c, a, b}));
    // An entry whose file is gone says so, leaves the list and the document as it is.
    QVERIFY(QFile::remove(b));
    prompter_->answers = {Prompter::Answer::Ok};
    RecentMenuItems();
    window_->recent_menu()->actions().at(2)->trigger();
    QCOMPARE(prompter_->questions.size(), 1);
    QVERIFY(prompter_->questions.front().contains(QStringLiteral("no longer exists")));
    QCOMPARE(window_->recent_files().paths(), (QStringList{c, a}));
    QCOMPARE(window_->document_path(), c);
    // An entry that is there opens it.
    window_->recent_menu()->actions().at(1)->trigger();
    QCOMPARE(window_->document_path(), a);
    QCOMPARE(text()->toPlainText(), QStringLiteral("一"));
    Restart();
    QCOMPARE(window_->recent_files().paths(), (QStringList{a, c}));
  }

  // A file opened from the command line, Recent Files or a drop sets the folder that the next
  // Open and Save As start in, as the Open dialog does.
  void EveryOpenSetsTheLastFolder() {
    QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("sub")));
    const QString path = WriteLyric(QStringLiteral("sub/a.txt"), QStringLiteral("一"));
    window_->OpenFromArguments({QStringLiteral("orvi"), path});
    QCOMPARE(window_->document_path(), path);
    prompter_->files = {QString()};
    window_->Dispatch(Command::Open);
    QCOMPARE(prompter_->file_requests.back().folder, dir_.filePath(QStringLiteral("sub")));
    // A file that cannot be opened is said so and leaves the folder as it was.
    QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("other")));
    prompter_->answers = {Prompter::Answer::Ok};
    QVERIFY(!window_->OpenPath(dir_.filePath(QStringLiteral("other/missing.txt"))));
    QCOMPARE(prompter_->questions.size(), 1);
    prompter_->files = {QString()};
    window_->Dispatch(Command::Open);
    QCOMPARE(prompter_->file_requests.back().folder, dir_.filePath(QStringLiteral("sub")));
  }

  void RecentFilesKeepsEightWithoutRepeats() {
    RecentFiles recent;
    for (int i = 0; i < 10; ++i) recent.Add(QStringLiteral("/l/%1.txt").arg(i));
    recent.Add(QStringLiteral("/l/../l/5.txt"));  // the same file by another route
    QCOMPARE(recent.paths().size(), RecentFiles::kMaxFiles);
    QCOMPARE(recent.paths().first(), QStringLiteral("/l/5.txt"));
    QCOMPARE(recent.paths().count(QStringLiteral("/l/5.txt")), 1);
    QCOMPARE(recent.paths().last(), QStringLiteral("/l/2.txt"));
  }

  // Outside Ruby Mode Edit > Undo and Redo take back and redo the typing, Ctrl+Y included.
  void UndoAndRedoOfTyping() {
    QVERIFY(!window_->action(Command::Undo)->isEnabled());
    QTest::keyClicks(text(), QStringLiteral("ab"));
    QVERIFY(window_->action(Command::Undo)->isEnabled());
    QVERIFY(!window_->action(Command::Redo)->isEnabled());
    window_->action(Command::Undo)->trigger();
    QCOMPARE(text()->toPlainText(), QString());
    QVERIFY(window_->action(Command::Redo)->isEnabled());
    QTest::keyClick(text(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(text()->toPlainText(), QStringLiteral("ab"));
    QTest::keyClick(text(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(text()->toPlainText(), QString());
  }

  // Ctrl+A selects the whole text in Ruby Mode too; the letter alone still types nothing.
  void SelectAllInRubyMode() {
    window_->LoadText(QStringLiteral("星の歌\n二行目"));
    window_->Dispatch(Command::RubyMode);
    QTest::keyClick(text(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(text()->SelectionStart(), 0);
    QCOMPARE(text()->SelectionEnd(), 7);
    QTest::keyClick(text(), Qt::Key_A);
    QCOMPARE(text()->toPlainText(), QStringLiteral("星の歌\n二行目"));
  }

  // F1 opens the manual, Ctrl+Shift+S saves as, Ctrl+Q quits through the closing question.
  void EditorKeys() {
    QTest::keyClick(window_.get(), Qt::Key_F1);
    QCOMPARE(prompter_->opened_urls, QList<QUrl>{MainWindow::ManualUrl()});
    prompter_->files = {QString()};  // cancelled
    QTest::keyClick(window_.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(prompter_->file_requests.size(), std::size_t{1});
    QVERIFY(prompter_->file_requests.back().save);
    QTest::keyClicks(text(), QStringLiteral("x"));
    prompter_->answers = {Prompter::Answer::Cancel};
    QTest::keyClick(window_.get(), Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(prompter_->questions, QStringList{"Do you want to save the changes?"});
    QVERIFY(window_->isVisible());
    prompter_->answers = {Prompter::Answer::No};
    QTest::keyClick(window_.get(), Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!window_->isVisible());
  }

  // A long text goes into the window as paragraphs of many lines (what makes opening it
  // quick), and nothing shows it: lines are counted, found, numbered in the status bar, kept
  // counted when the window's width changes and typed in as lines; the whole text comes back
  // exactly, no-break spaces and all.
  void LinesStayLinesInAGroupedText() {
    constexpr int kLines = 1000;
    QStringList lines;
    for (int i = 0; i < kLines; ++i) lines << QStringLiteral("line %1").arg(i);
    lines[7] += QChar(0x00A0);
    const QString joined = lines.join(u'\n');
    window_->LoadText(joined);
    QVERIFY(text()->document()->blockCount() < kLines / 10);
    QCOMPARE(text()->LineCount(), kLines);
    for (int line : {0, 31, 32, 33, 500, kLines - 1}) {
      int start = 0;
      for (int i = 0; i < line; ++i) start += lines[i].size() + 1;
      QCOMPARE(text()->LineStart(line), start);
      QCOMPARE(text()->LineOf(start), line);
      QCOMPARE(text()->LineOf(start + 3), line);
    }
    QString crlf = joined;
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    QCOMPARE(ToQString(text()->WholeText()), crlf);

    text()->PutCaret(text()->LineStart(500) + 2);
    QCOMPARE(window_->StatusPartText(2), QStringLiteral("Ln 501, Col 3"));
    const int range = text()->verticalScrollBar()->maximum();
    QVERIFY(range > kLines / 2);
    window_->resize(window_->width() - 120, window_->height());
    QTRY_COMPARE(text()->LineCount(), kLines);
    QCOMPARE(text()->verticalScrollBar()->maximum() >= range, true);

    QTest::keyClick(text(), Qt::Key_Return);
    QCOMPARE(text()->LineCount(), kLines + 1);
    QCOMPARE(text()->LineOf(text()->SelectionStart()), 501);
    QTest::keyClick(text(), Qt::Key_Backspace);
    QCOMPARE(text()->LineCount(), kLines);

  }

  // Ctrl+Home shows the first line with its readings, not only the line itself.
  void CtrlHomeShowsTheFirstReadings() {
    QStringList lines;
    for (int i = 0; i < 80; ++i) lines << QStringLiteral("星空");
    window_->LoadText(lines.join(u'\n'));
    window_->Dispatch(Command::RubyMode);
    QVERIFY(window_->AnnotateRange(0, 2, u"ほしぞら"));
    QScrollBar* bar = text()->verticalScrollBar();
    QTest::keyClick(text(), Qt::Key_End, Qt::ControlModifier);
    QVERIFY(bar->value() > 0);
    // The last line shows whole, its room above it.
    const int room = ReadingOverlay::RoomAbove(text()->font());
    QVERIFY(text()->cursorRect().top() >= room);
    QVERIFY(text()->cursorRect().bottom() < text()->viewport()->height());
    QTest::keyClick(text(), Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(text()->SelectionStart(), 0);
    QTRY_COMPARE(bar->value(), 0);
  }

  // A status text longer than its part ends in an ellipsis and shows whole as its tooltip.
  void LongStatusHintIsShortenedVisibly() {
    window_->resize(420, 300);
    QTRY_COMPARE(window_->width(), 420);
    const QString hint = window_->StatusPartText(0);
    QVERIFY(hint.startsWith(QStringLiteral("To experience")));
    QLabel* shown = nullptr;
    for (QLabel* label : window_->status_bar_widget()->findChildren<QLabel*>()) {
      if (label->toolTip() == hint) shown = label;
    }
    QVERIFY(shown);
    QVERIFY(shown->text().endsWith(QChar(0x2026)));
    QVERIFY(shown->fontMetrics().horizontalAdvance(shown->text()) <= shown->contentsRect().width());
  }

  // Save As proposes the document's name; an imported page's name with .txt; a new text
  // Untitled.txt.
  void SaveAsProposesTheDocumentsName() {
    prompter_->files = {QString(), QString(), QString()};
    window_->Dispatch(Command::SaveAs);
    QCOMPARE(prompter_->file_requests.back().path, QStringLiteral("Untitled.txt"));
    const QString lyric = WriteLyric(QStringLiteral("mond.txt"), QStringLiteral("月"));
    QVERIFY(window_->OpenPath(lyric));
    window_->Dispatch(Command::SaveAs);
    QCOMPARE(prompter_->file_requests.back().path, lyric);
    window_->document().set_path_holds_markup(true);
    window_->Dispatch(Command::SaveAs);
    QCOMPARE(prompter_->file_requests.back().path, dir_.filePath(QStringLiteral("mond.txt")));
    const QString page = WriteLyric(QStringLiteral("mond.html"), QStringLiteral("月"));
    QVERIFY(window_->OpenPath(page));
    window_->document().set_path_holds_markup(true);
    prompter_->files = {QString()};
    window_->Dispatch(Command::SaveAs);
    QCOMPARE(prompter_->file_requests.back().path, dir_.filePath(QStringLiteral("mond.txt")));
  }
};

QTEST_MAIN(DesktopHabitsTest)
#include "desktop_habits_test.moc"
