// The Export dialog and the Exit question about annotations that never left the editor,
// driven offscreen through the real main window.
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "editor/app/export_dialog.h"
#include "editor/app/select_font_dialog.h"
#include "editor/app/main_window.h"
#include "editor/app/qt_text.h"
#include "fakes.h"
#include "main_window_fixture.h"

using namespace orvi;
using namespace orvi::testing;

namespace {

// Two lines; 日本 and 星 carry readings, 夜空 has none.
const QString kSong = QString::fromUtf8("日本の夜空に光る星\n心をこめて");

// Tests compare colours by the name the group's combo box shows, not by index, so this reads the
// current entry's text; it serves both the kanji and the kana group.
QString ColourName(const ExportDialog::StyleGroup& g) { return g.colours->currentText(); }

// What Exit asks while the fixture's three annotations are in no file.
const QString kExitQuestion = QStringLiteral(
    "Do you want to save the changes?\n\nNo file holds the annotations of 3 runs, which would "
    "be lost.");

}  // namespace

// init gives every test the same start: kSong loaded, Ruby Mode on and three annotations, so the
// Exit question always counts 3 runs. cleanup closes the window after each test.
class ExportDialogTest : public MainWindowFixture<> {
  Q_OBJECT

 private:
  // Shared by all tests of the class; it holds the CLI's input and every file Save As writes, and
  // files made by an earlier test remain until the run ends.
  QTemporaryDir dir_;

  // A failing QVERIFY here returns only from this helper; the calling test goes on, though the
  // failure is still recorded.
  void Annotate(int a, int b, const std::u16string& reading) {
    QVERIFY(window_->AnnotateRange(a, b, reading));
  }

  // Opens the Export dialog and hands it to `script` while it runs.
  void RunExport(const std::function<void(ExportDialog&)>& script) {
    // Set inside the hook, so the check after Dispatch proves the Export dialog really passed
    // through the prompter; if no dialog opened, the test fails there.
    bool ran = false;
    // The dialog is shown during Dispatch, so the test can reach it only through this callback,
    // which must be installed before the command runs.
    prompter_->other_dialog_script = [&](QDialog& d) {
      auto* dialog = qobject_cast<ExportDialog*>(&d);
      QVERIFY(dialog);
      ran = true;
      script(*dialog);
      // Any dialog the script has not accepted itself is accepted here, so the prompter's call
      // returns and Dispatch can finish.
      if (dialog->isVisible() || dialog->result() == 0) dialog->accept();
    };
    window_->Dispatch(Command::Export);
    // Cleared because the hook captures `ran` and `script` by reference; a later dialog in the
    // same test would otherwise run a script whose captures are gone.
    prompter_->other_dialog_script = nullptr;
    QVERIFY(ran);
  }

  // What orvi-cli convert writes for the song in brackets form with these options, with the
  // CR LF line ends of the dialog's output where standard output has LF.
  QString Cli(const QStringList& options) {
    const QString input = dir_.filePath(QStringLiteral("song.txt"));
    QFile file(input);
    if (!file.open(QIODevice::WriteOnly)) return QStringLiteral("(no input)");
    // The same song as kSong in brackets form, with empty parentheses for 夜空, so the CLI converts
    // exactly what the fixture annotated.
    file.write(QStringLiteral("日本(にほん)の夜空()に光る星(ほし)\r\n心をこめて").toUtf8());
    file.close();
    QProcess cli;
    // The command line is `convert --from brackets`, then the test's options, then the input path
    // last.
    cli.start(QStringLiteral(ORVI_CLI_PATH),
              QStringList{QStringLiteral("convert"), QStringLiteral("--from"),
                          QStringLiteral("brackets")} +
                  options + QStringList{input});
    // Waits at most ten seconds; a timeout or nonzero exit returns a marker that no dialog output
    // equals, so the comparison fails instead of the test hanging.
    if (!cli.waitForFinished(10000) || cli.exitCode() != 0) return QStringLiteral("(cli failed)");
    // Every LF becomes CR LF, e.g. "a\nb" becomes "a\r\nb", matching the dialog's line ends.
    return QString::fromUtf8(cli.readAllStandardOutput()).replace(u'\n', QStringLiteral("\r\n"));
  }

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    MakeWindow(false);
    // Ruby Mode is entered before annotating, as every annotation in these tests is made in it.
    window_->LoadText(kSong);
    window_->Dispatch(Command::RubyMode);
    // Offsets count UTF-16 units of kSong: 0–2 is 日本, 3–5 is 夜空 with an empty reading, 8–9 is 星.
    Annotate(0, 2, u"にほん");
    Annotate(3, 5, u"");
    Annotate(8, 9, u"ほし");
  }
  void cleanup() { CloseWindow(); }

  void FirstOpeningShowsBracketsWithThePanelHidden() {
    RunExport([this](ExportDialog& d) {
      QCOMPARE(d.windowTitle(), QStringLiteral("Export"));
      QCOMPARE(d.tag_type_list()->currentText(), QStringLiteral("Brackets"));
      QVERIFY(!d.panel_shown());
      QVERIFY(d.panel()->isHidden());
      // The first comparison ties the dialog to the CLI; the next one pins the exact text on its
      // own, so a change to both at once is still caught.
      QCOMPARE(ToQString(d.OutputText()), Cli({QStringLiteral("--to"), QStringLiteral("brackets")}));
      QCOMPARE(ToQString(d.OutputText()),
               QStringLiteral("日本(にほん)の夜空()に光る星(ほし)\r\n心をこめて"));
      // Showing the panel grows the dialog by 130 pixels; with Brackets the styles stay off.
      const int height = d.height();
      d.style_button()->click();
      QVERIFY(d.panel_shown());
      QCOMPARE(d.height(), height + ExportDialog::kPanelHeight);
      // With Brackets every style control of both groups is greyed, yet each colour list is
      // already filled with its 18 entries.
      for (const auto* g : {&d.kanji(), &d.kana()}) {
        QVERIFY(!g->colours->isEnabled());
        QVERIFY(!g->font->isEnabled());
        QVERIFY(!g->bold->isEnabled());
        QCOMPARE(g->colours->count(), 18);
      }
      QVERIFY(!d.disable_button()->isEnabled());
      QVERIFY(!d.reset_button()->isEnabled());
      QVERIFY(!d.add_br_box()->isEnabled());
      QVERIFY(!d.black_box()->isEnabled());
      // Index 13 matters because the HTML defaults select orange for the kana.
      QCOMPARE(d.kana().colours->itemText(13), QStringLiteral("orange"));
      d.style_button()->click();
      QCOMPARE(d.height(), height);
    });
  }

  // Each type gives its defaults and the output of orvi-cli convert with the same settings.
  void TagTypesApplyTheirDefaultsAndMatchTheCli() {
    // The dialog is moved by (40, 30) before its position is recorded, so the second opening can
    // prove it reappears where it was closed, not at its default place.
    QPoint closed_at;
    RunExport([&](ExportDialog& d) {
      d.move(d.pos() + QPoint(40, 30));
      closed_at = d.pos();
      d.style_button()->click();
      // Index 0 is HTML, as the `--to html` comparison shows; index 1 is BBS and index 2 Brackets.
      d.tag_type_list()->setCurrentIndex(0);
      QCOMPARE(d.kanji().font->text(), QStringLiteral("MS Gothic"));
      QCOMPARE(d.kana().font->text(), QStringLiteral("MS PGothic"));
      QCOMPARE(d.kana().size->text(), QStringLiteral("1"));
      QCOMPARE(d.kanji().size->text(), QString());
      QCOMPARE(ColourName(d.kanji()), QStringLiteral("black"));
      QCOMPARE(ColourName(d.kana()), QStringLiteral("orange"));
      QVERIFY(d.add_br_box()->isChecked() && d.add_br_box()->isEnabled());
      QVERIFY(d.black_box()->isChecked());
      QVERIFY(!d.use_css_box()->isChecked() && d.use_css_box()->isEnabled());
      QVERIFY(d.kanji().colours->isEnabled() && d.disable_button()->isEnabled());
      QCOMPARE(ToQString(d.OutputText()), Cli({QStringLiteral("--to"), QStringLiteral("html")}));

      // Use CSS changes the output only at the next generation.
      const QString before = d.output()->toPlainText();
      // Clicking Use CSS alone leaves the field as it was; only Generate rebuilds it with the
      // option.
      d.use_css_box()->click();
      QCOMPARE(d.output()->toPlainText(), before);
      d.generate_button()->click();
      QCOMPARE(ToQString(d.OutputText()),
               Cli({QStringLiteral("--to"), QStringLiteral("html"), QStringLiteral("--css")}));
      QVERIFY(d.output()->toPlainText().startsWith(QStringLiteral("<head>")));

      // BBS: Use CSS is greyed, the kanji style tags stay.
      d.tag_type_list()->setCurrentIndex(1);
      QVERIFY(!d.use_css_box()->isEnabled());
      QVERIFY(!d.add_br_box()->isEnabled());
      QVERIFY(d.black_box()->isEnabled());
      QCOMPARE(ColourName(d.kana()), QStringLiteral("dark purple"));
      QCOMPARE(ToQString(d.OutputText()), Cli({QStringLiteral("--to"), QStringLiteral("bbs")}));

      // Disable writes no styles at all; Enable puts the defaults back.
      d.kanji().bold->click();
      d.disable_button()->click();
      QCOMPARE(d.disable_button()->text(), QStringLiteral("Enable"));
      QVERIFY(!d.kanji().colours->isEnabled() && !d.black_box()->isEnabled());
      QCOMPARE(ToQString(d.OutputText()),
               Cli({QStringLiteral("--to"), QStringLiteral("bbs"), QStringLiteral("--plain")}));
      d.disable_button()->click();
      QCOMPARE(d.disable_button()->text(), QStringLiteral("Disable"));
      QVERIFY(!d.kanji().bold->isChecked());
      QCOMPARE(ToQString(d.OutputText()), Cli({QStringLiteral("--to"), QStringLiteral("bbs")}));
    });
    // The tag type is kept for the run; the panel is hidden again; the dialog opens where it
    // was closed.
    RunExport([&](ExportDialog& d) {
      // The second opening still shows BBS, the type chosen last in the first opening.
      QCOMPARE(d.tag_type_list()->currentText(), QStringLiteral("VEXA BBS tags"));
      QVERIFY(!d.panel_shown());
      QCOMPARE(d.pos(), closed_at);
    });
  }

  void CustomColourIsOneEntryPerOpening() {
    RunExport([this](ExportDialog& d) {
      d.style_button()->click();
      d.tag_type_list()->setCurrentIndex(0);
      // One queued colour is used per chooser: the two clicks take both, so the second replaces
      // the first in the single custom entry instead of adding another.
      prompter_->colours = {QColor(0x12, 0x34, 0x56), QColor(0xab, 0xcd, 0xef)};
      d.kana().custom->click();
      d.kana().custom->click();
      QCOMPARE(d.kana().colours->count(), 19);
      QCOMPARE(d.kana().colours->itemText(18), QStringLiteral("custom"));
      QCOMPARE(d.kana().colours->currentIndex(), 18);
      QCOMPARE(d.kanji().colours->count(), 18);
      d.generate_button()->click();
      // Only the colour chosen last reaches the output, written as lowercase hex.
      QVERIFY(d.output()->toPlainText().contains(QStringLiteral("#abcdef")));
      QVERIFY(!d.output()->toPlainText().contains(QStringLiteral("#123456")));
      // A cancelled chooser changes nothing.
      d.kana().custom->click();
      QCOMPARE(d.kana().colours->count(), 19);
      QCOMPARE(d.kana().colours->currentIndex(), 18);
    });
    RunExport([this](ExportDialog& d) {
      // The custom entry does not outlive an opening: the list starts again with 18.
      QCOMPARE(d.kana().colours->count(), 18);
      d.style_button()->click();
      prompter_->colours = {QColor(1, 2, 3)};
      d.kana().custom->click();
      QCOMPARE(d.kana().colours->count(), 19);
    });
  }

  void SelectFontOffersSortedJapaneseFamilies() {
    const QStringList families = SelectFontDialog::JapaneseFamilies();
    QVERIFY(!families.isEmpty());  // the set-up installs a Japanese font
    QStringList sorted = families;
    sorted.sort();
    QCOMPARE(families, sorted);
    // No family in the list begins with '@'.
    for (const QString& f : families) QVERIFY(!f.startsWith(u'@'));
    RunExport([this, &families](ExportDialog& d) {
      d.style_button()->click();
      d.tag_type_list()->setCurrentIndex(0);
      int runs = 0;
      // The Select Font dialog goes through the same prompter hook, so the script installs its own
      // handler while the Export dialog is open.
      prompter_->other_dialog_script = [&](QDialog& inner) {
        auto* font = qobject_cast<SelectFontDialog*>(&inner);
        QVERIFY(font);
        QCOMPARE(font->windowTitle(), QStringLiteral("Select Font"));
        ++runs;
        if (runs == 1) {
          // OK with no row selected must leave the font field as it was.
          font->ok_button()->click();  // nothing selected: no change
        } else {
          // The last family is chosen so the result can be compared with families.back().
          font->list()->setCurrentRow(families.size() - 1);
          font->ok_button()->click();
        }
      };
      d.kana().select->click();
      QCOMPARE(d.kana().font->text(), QStringLiteral("MS PGothic"));
      d.kana().select->click();
      QCOMPARE(d.kana().font->text(), families.back());
      QCOMPARE(runs, 2);
    });
  }

  void SaveAsWritesTheFieldAsUtf16WithSignature() {
    const QString path = dir_.filePath(QStringLiteral("song.htm"));
    RunExport([&](ExportDialog& d) {
      d.tag_type_list()->setCurrentIndex(0);
      d.output()->appendPlainText(QStringLiteral("edited by hand"));
      prompter_->files = {path};
      d.save_button()->click();
      const Prompter::FileRequest& asked = prompter_->file_requests.back();
      QVERIFY(asked.save);
      // An empty proposed path: Export's Save As offers no file name.
      QVERIFY(asked.path.isEmpty());
      QCOMPARE(asked.filters.size(), 2);
      QCOMPARE(asked.filters[0].name, QStringLiteral("HTML Files (*.HTM)"));
      QCOMPARE(asked.filters[1].name, QStringLiteral("All Files (*.*)"));
      QCOMPARE(asked.default_suffix, QStringLiteral("htm"));
      QFile file(path);
      QVERIFY(file.open(QIODevice::ReadOnly));
      const QByteArray bytes = file.readAll();
      QVERIFY(bytes.startsWith("\xFF\xFE"));
      const std::u16string expected = d.OutputText();
      // Exactly the signature plus two bytes per UTF-16 unit, e.g. 40 units give 82 bytes, so
      // nothing else is written and nothing is converted.
      QCOMPARE(bytes.size(), 2 + 2 * static_cast<qsizetype>(expected.size()));
      const QString written = QString::fromUtf16(
          reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
      // The hand-typed line is kept: Save As writes the field as it was edited, with a CR LF
      // before the appended line.
      QVERIFY(written.endsWith(QStringLiteral("\r\nedited by hand")));
      QCOMPARE(written, ToQString(expected));

      // Brackets offer text files.
      d.tag_type_list()->setCurrentIndex(2);
      prompter_->files = {QString()};
      d.save_button()->click();  // cancelled: nothing written
      QCOMPARE(prompter_->file_requests.back().default_suffix, QStringLiteral("txt"));
      QCOMPARE(prompter_->file_requests.back().filters[0].name,
               QStringLiteral("Text Files (*.TXT)"));
    });
  }

  // A file that cannot be written is reported; an existing file is never damaged.
  void SaveAsFailureSaysSoAndKeepsTheOldFile() {
    const QString folder = dir_.filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkpath(folder));
    const QString old = folder + QStringLiteral("/old.txt");
    {
      QFile f(old);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("keep me");
    }
    // The folder becomes read and enter only for its owner, so creating a file inside it should
    // fail.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Where permissions are not enforced (as root) only the missing folder can fail.
    const QString probe = folder + QStringLiteral("/probe");
    // A probe write tells whether permissions apply; as root it succeeds and the locked-folder
    // case is skipped.
    const bool enforced = !QFile(probe).open(QIODevice::WriteOnly);
    QFile::remove(probe);
    RunExport([&](ExportDialog& d) {
      // The path in a missing folder fails everywhere; the old file is queued only when the lock
      // holds. Each failure is answered by one of the two Ok answers.
      prompter_->files = {dir_.filePath(QStringLiteral("missing/song.txt"))};
      if (enforced) prompter_->files.push_back(old);
      prompter_->answers = {Prompter::Answer::Ok, Prompter::Answer::Ok};
      d.save_button()->click();
      QCOMPARE(prompter_->questions.size(), 1);
      QVERIFY(prompter_->questions.back().startsWith(QStringLiteral("The file could not be saved")));
      QVERIFY(prompter_->questions.back().contains(QStringLiteral("missing")));
      // A failed save does not count as an export.
      QVERIFY(!d.exported());
      if (enforced) {
        d.save_button()->click();
        QCOMPARE(prompter_->questions.size(), 2);
      }
      // Leftover answers are cleared so none can answer a later prompt.
      prompter_->answers.clear();
    });
    // Write permission comes back so the old file can be checked and the temporary folder removed.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner);
    QFile f(old);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("keep me"));
    // Only old.txt remains, so a failed save left no other file behind.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("old.txt")});
    QVERIFY(window_->annotations_unexported());
  }

  void CopyToClipboardTakesTheField() {
    RunExport([](ExportDialog& d) {
      // The field is set by hand; Copy takes it exactly as it stands, LF included.
      d.output()->setPlainText(QStringLiteral("a\nb"));
      d.copy_button()->click();
    });
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("a\nb"));  // LF, as on Linux
    // Copying counts as an export, so Exit no longer asks about the annotations.
    QVERIFY(!window_->annotations_unexported());
  }

  // Exit names the annotations that changed since they last left through the Export dialog;
  // Export... opens the dialog and the window stays.
  void ExitAsksAboutUnexportedAnnotations() {
    QVERIFY(window_->annotations_unexported());
    // The window is unmodified, so the question comes from the annotations alone.
    QVERIFY(!window_->modified());
    // Answers the Exit question with the choice named Export..., which opens the dialog instead of
    // closing.
    prompter_->choices = {QStringLiteral("Export...")};
    bool exported = false;
    prompter_->other_dialog_script = [&](QDialog& d) {
      auto* e = qobject_cast<ExportDialog*>(&d);
      QVERIFY(e);
      e->copy_button()->click();
      exported = true;
      e->accept();
    };
    window_->Dispatch(Command::Exit);
    QVERIFY(exported);
    QVERIFY(window_->isVisible());
    QCOMPARE(prompter_->questions, QStringList{kExitQuestion});
    // Exported: the close box now ends at once.
    QVERIFY(window_->close());
    QCOMPARE(prompter_->questions.size(), 1);
  }

  void CloseBoxAsksAndCancelStays() {
    prompter_->choices = {QStringLiteral("Cancel")};
    // close() returns false when the close is refused.
    QVERIFY(!window_->close());
    QCOMPARE(prompter_->questions, QStringList{kExitQuestion});
  }
};

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(ExportDialogTest)
#include "export_dialog_test.moc"
