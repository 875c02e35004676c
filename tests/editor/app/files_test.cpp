// Orvi's files in and out, driven through the real main window: opening with the Select
// Encoding dialog and Format > Encoding..., saving, exit, the imports, About and the manual.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "common/charset_detect.h"
#include "common/codepages.h"
#include "common/qt/picture_label.h"
#include "editor/app/about_dialog.h"
#include "editor/app/export_dialog.h"
#include "editor/app/main_window.h"
#include "editor/app/qt_text.h"
#include "editor/app/ruby_table.h"
#include "editor/app/select_encoding_dialog.h"
#include "editor/app/tag_type_dialog.h"
#include "fakes.h"
#include "main_window_fixture.h"
#include "tests/support/file_limits.h"

using namespace orvi;
using namespace orvi::testing;

namespace {

const QString kClear = QStringLiteral("This will clear current text(including all rubies), proceed?");
const QString kLyric = QString::fromUtf8("夜空に光る星\n君の名前を呼んだ");

QByteArray Utf16(const QString& text, bool big_endian) {
  QByteArray bytes = big_endian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
  for (QChar c : text) {
    const char hi = static_cast<char>(c.unicode() >> 8), lo = static_cast<char>(c.unicode());
    bytes.append(big_endian ? hi : lo);
    bytes.append(big_endian ? lo : hi);
  }
  return bytes;
}

QByteArray Encoded(common::CodePage cp, const QString& text) {
  std::string bytes;
  common::EncodeText(cp, FromQString(text), bytes);
  return QByteArray::fromStdString(bytes);
}

QString Decoded(common::CodePage cp, const QByteArray& bytes) {
  std::u16string text;
  common::DecodeBytes(cp, bytes.toStdString(), text);
  return ToQString(text);
}

QString NameOf(common::CodePage cp) { return ToQString(common::CodePageDisplayName(cp)); }

// What a Select Encoding dialog showed when it opened.
struct EncodingSeen {
  common::CodePage start = 0;
  QString name;
  QString looks_like;
  QStringList items;
  QString preview;
  QPoint pos;
};

}  // namespace

class FilesTest : public MainWindowFixture<> {
  Q_OBJECT

 private:
  std::unique_ptr<QTemporaryDir> dir_;

  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = dir_->filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
  }
  static QByteArray Read(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }

  // The next Select Encoding dialog records what it showed, then chooses by `choose` and OK.
  void AnswerEncoding(EncodingSeen* seen, std::function<void(SelectEncodingDialog&)> choose) {
    prompter_->other_dialog_scripts.push_back([seen, choose](QDialog& d) {
      auto& dialog = dynamic_cast<SelectEncodingDialog&>(d);
      if (seen) {
        seen->start = dialog.chosen();
        seen->name = dialog.name_edit()->text();
        seen->looks_like = dialog.detected_label()->text();
        for (int i = 0; i < dialog.list()->count(); ++i) seen->items << dialog.list()->item(i)->text();
        seen->pos = dialog.pos();
      }
      if (choose) choose(dialog);
      if (seen) seen->preview = dialog.preview()->toPlainText();
      dialog.button(QStringLiteral("OK"))->click();
    });
  }
  static std::function<void(SelectEncodingDialog&)> Button(const char* text) {
    return [text](SelectEncodingDialog& d) { d.button(QString::fromLatin1(text))->click(); };
  }

  // The buttons of the last question with buttons in words (or of the index-th); none when
  // there was none.
  QStringList LastButtons(int index = -1) const {
    const auto& asked = prompter_->choice_buttons;
    if (index < 0) index = static_cast<int>(asked.size()) - 1;
    return index >= 0 && index < static_cast<int>(asked.size()) ? asked[index] : QStringList();
  }

  void Open(const QString& path) {
    prompter_->files.push_back(path);
    window_->Dispatch(Command::Open);
  }

  // An annotation on the first two characters, in Ruby Mode.
  void Annotate() {
    window_->Dispatch(Command::RubyMode);
    window_->Dispatch(Command::MultipleSelect);
    text()->SetSelection(0, 2);
    QTextCursor c(text()->document());
    c.setPosition(2);
    QTest::mouseRelease(text()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                        text()->cursorRect(c).center());
    QCOMPARE(window_->list().total_count(), 1);
  }

 private slots:
  void init() {
    MakeWindow();
    dir_ = std::make_unique<QTemporaryDir>();
  }
  void cleanup() {
    CloseWindow();
    dir_.reset();
  }

  // UTF-16 is known by its signature alone; no dialog, no kept bytes, Encoding... greyed.
  void Utf16FilesBySignature() {
    const struct {
      const char* name;
      QByteArray bytes;
      QString text;
      bool cut;
    } cases[] = {
        {"signature only", QByteArray("\xFF\xFE", 2), QString(), false},
        {"LE", Utf16(kLyric, false), kLyric, false},
        {"BE twin", Utf16(kLyric, true), kLyric, false},
        {"U+0000 inside", Utf16(QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"), false),
         QStringLiteral("ab"), true},
    };
    for (const auto& c : cases) {
      prompter_->questions.clear();
      if (c.cut) prompter_->answers = {Prompter::Answer::Ok};
      const QString path = Write(QString::fromLatin1(c.name) + ".txt", c.bytes);
      Open(path);
      QVERIFY2(prompter_->other_dialogs.isEmpty(), c.name);
      QCOMPARE(text()->toPlainText(), c.text);
      QCOMPARE(window_->document_path(), path);
      QVERIFY(!window_->action(Command::Encoding)->isEnabled());
      QVERIFY(window_->raw_bytes().empty());
      QVERIFY(!window_->modified());
      QCOMPARE(prompter_->questions.size(), c.cut ? 1 : 0);
      if (c.cut) {
        QCOMPARE(prompter_->questions[0],
                 QStringLiteral("U+0000 inside.txt holds a zero character; the text was "
                                "loaded only up to it."));
      }
    }
  }

  void ShiftJisFileEncodingTwiceAndTheRememberedCodePage() {
    const QByteArray sjis = Encoded(932, kLyric);
    const QString path = Write(QString::fromUtf8("夜空.txt"), sjis);

    // No remembered code page yet: the dialog starts on the system's; the guess is Shift-JIS.
    EncodingSeen first;
    AnswerEncoding(&first, Button("Shift-Jis"));
    Open(path);
    // The guess is sure of Shift-JIS: the dialog starts on it.
    QCOMPARE(first.start, 932u);
    QCOMPARE(first.name, NameOf(932));
    QCOMPARE(first.looks_like, QStringLiteral("Looks like: ") + NameOf(932) + ", selected");
    QCOMPARE(first.preview, kLyric);
    QVERIFY(first.items.contains(NameOf(936)) && first.items.contains(NameOf(950)));
    QVERIFY(!first.items.filter(QRegularExpression("^28603")).size());
    QVERIFY(first.items.indexOf(NameOf(932)) < first.items.indexOf(NameOf(20932)));  // by number
    QCOMPARE(text()->toPlainText(), kLyric);
    QCOMPARE(window_->remembered_code_page(), 932u);
    QVERIFY(window_->action(Command::Encoding)->isEnabled());
    QCOMPARE(window_->raw_bytes(), sjis.toStdString());

    // Encoding... twice: GBK picked in the list, then Shift-JIS again by a double-click.
    EncodingSeen second;
    AnswerEncoding(&second, [](SelectEncodingDialog& d) {
      const auto items = d.list()->findItems(NameOf(936), Qt::MatchExactly);
      d.list()->setCurrentItem(items.first());
      d.button(">> Select")->click();
    });
    window_->Dispatch(Command::Encoding);
    QCOMPARE(second.start, 932u);  // the remembered code page
    QCOMPARE(text()->toPlainText(), Decoded(936, sjis));
    QVERIFY(text()->toPlainText() != kLyric);
    AnswerEncoding(nullptr, [](SelectEncodingDialog& d) {
      QListWidgetItem* item = d.list()->findItems(NameOf(932), Qt::MatchExactly).first();
      d.list()->setCurrentItem(item);
      emit d.list()->itemDoubleClicked(item);
    });
    window_->Dispatch(Command::Encoding);
    QCOMPARE(text()->toPlainText(), kLyric);
    QCOMPARE(window_->remembered_code_page(), 932u);

    // Saved: UTF-16LE with its signature and CR LF, whatever it was read from.
    window_->Dispatch(Command::Save);
    QCOMPARE(Read(path), Utf16(QString(kLyric).replace("\n", "\r\n"), false));

    // A UTF-16 file drops the kept bytes; the next code-page file starts on 932.
    Open(Write("u.txt", Utf16(QStringLiteral("x"), false)));
    QVERIFY(!window_->action(Command::Encoding)->isEnabled());
    QVERIFY(window_->raw_bytes().empty());
    EncodingSeen third;
    AnswerEncoding(&third, nullptr);
    Open(Write("b.txt", Encoded(932, QStringLiteral("歌"))));
    QCOMPARE(third.start, 932u);
    QCOMPARE(third.pos, first.pos);  // where it was when OK was last pressed
  }

  // The dialog is left only through OK: Esc and the close box do nothing.
  void SelectEncodingHasNoOtherWayOut() {
    const std::string bytes = "abc";
    common::RememberedPlace place;
    SelectEncodingDialog dialog(window_.get(), 1252, 1252, bytes, QStringLiteral("a.txt"), place);
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    dialog.close();
    QVERIFY(dialog.isVisible());
    // A single click only moves the selection; ">> Select" without a selection changes nothing.
    dialog.list()->clearSelection();
    dialog.button(">> Select")->click();
    QCOMPARE(dialog.chosen(), 1252u);
    dialog.button("OK")->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
  }

  // The kept bytes of a code-page file, and Format > Encoding..., go with the first edit,
  // with Ruby Mode and with New; the text stays as it was decoded.
  void KeptBytesGoWithAnEditRubyModeOrNew() {
    const QList<std::pair<const char*, std::function<void()>>> endings = {
        {"typing", [this] { QTest::keyClicks(text(), "a"); }},
        {"Ruby Mode", [this] { window_->Dispatch(Command::RubyMode); }},
        {"New", [this] { window_->Dispatch(Command::New); }},
    };
    for (const auto& [name, ending] : endings) {
      AnswerEncoding(nullptr, Button("Shift-Jis"));
      Open(Write(QStringLiteral("k.txt"), Encoded(932, kLyric)));
      QVERIFY2(window_->action(Command::Encoding)->isEnabled(), name);
      QVERIFY2(!window_->raw_bytes().empty(), name);
      ending();
      QVERIFY2(!window_->action(Command::Encoding)->isEnabled(), name);
      QVERIFY2(window_->raw_bytes().empty(), name);
      // A greyed Encoding... asks nothing and changes nothing.
      const QString shown = text()->toPlainText();
      const qsizetype dialogs = prompter_->other_dialogs.size();
      window_->Dispatch(Command::Encoding);
      QCOMPARE(prompter_->other_dialogs.size(), dialogs);
      QCOMPARE(text()->toPlainText(), shown);
      if (window_->ruby_mode()) window_->Dispatch(Command::New);
      window_->LoadText(QString());
    }
  }

  // A zero byte ends code-page text; the kept bytes stay whole for Encoding...
  void ZeroByteCutsCodePageText() {
    const QByteArray bytes = Encoded(932, QStringLiteral("前")) + QByteArray(1, '\0') +
                             Encoded(932, QStringLiteral("後"));
    AnswerEncoding(nullptr, Button("Shift-Jis"));
    prompter_->answers = {Prompter::Answer::Ok};
    Open(Write("z.txt", bytes));
    QCOMPARE(text()->toPlainText(), QStringLiteral("前"));
    QCOMPARE(prompter_->questions,
             QStringList{"z.txt holds a zero byte; the text was loaded only up to it."});
    QCOMPARE(window_->raw_bytes(), bytes.toStdString());
  }

  // A file that cannot be read is named with the reason, and nothing changes.
  void UnreadableFilesAreReported() {
    window_->LoadText(kLyric);
    QDir(dir_->path()).mkdir("folder");
    const struct {
      QString path;
      QString reason;
    } cases[] = {{dir_->filePath("missing.txt"), "No such file or directory"},
                 {dir_->filePath("folder"), "it is a folder"}};
    for (const auto& c : cases) {
      prompter_->questions.clear();
      prompter_->answers = {Prompter::Answer::Ok};
      Open(c.path);
      QCOMPARE(prompter_->questions,
               QStringList{QStringLiteral("Cannot open %1: %2.").arg(c.path, c.reason)});
      QCOMPARE(text()->toPlainText(), kLyric);
      QVERIFY(window_->document_path().isEmpty());
    }
    // The command line reports the same way.
    prompter_->questions.clear();
    prompter_->answers = {Prompter::Answer::Ok};
    window_->OpenFromArguments({"orvi", cases[0].path});
    QCOMPARE(prompter_->questions.size(), 1);
  }

  void CommandLinePathWithABlankAndDroppedFiles() {
    const QString path = Write("my song.txt", Utf16(kLyric, false));
    window_->OpenFromArguments({"orvi"});  // no argument: nothing
    QVERIFY(text()->toPlainText().isEmpty());
    window_->OpenFromArguments({"orvi", path});
    QCOMPARE(text()->toPlainText(), kLyric);
    QCOMPARE(window_->document_path(), path);

    // A file dropped in Ruby Mode on an annotated text asks first, then opens.
    Annotate();
    const QString other = Write("other.txt", Utf16(QStringLiteral("dropped"), false));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(other)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(text()->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    prompter_->answers = {Prompter::Answer::Ok};
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(text()->viewport(), &drop);
    QCOMPARE(prompter_->questions, QStringList{kClear});
    QCOMPARE(text()->toPlainText(), QStringLiteral("dropped"));
    QVERIFY(!window_->ruby_mode());
    QVERIFY(window_->list().empty());
  }

  void SaveOnANewTextThenSaveAgain() {
    QTest::keyClicks(text(), "ab");
    QTest::keyClick(text(), Qt::Key_Return);
    QTest::keyClicks(text(), "c");
    QVERIFY(window_->modified());
    const QString path = dir_->filePath("new.txt");
    prompter_->files = {path};
    prompter_->filter_to_choose = 1;
    window_->Dispatch(Command::Save);  // no document path: Save As
    QCOMPARE(prompter_->file_requests.size(), std::size_t{1});
    const Prompter::FileRequest& asked = prompter_->file_requests[0];
    QVERIFY(asked.save);
    QCOMPARE(asked.default_suffix, QStringLiteral("txt"));
    QCOMPARE(asked.filter_index, 0);
    QStringList names;
    for (const auto& f : asked.filters) names << f.name;
    QCOMPARE(names, (QStringList{"All Orvi Files", "Text Files (*.TXT)", "HTML Files (*.HTM)",
                                 "All Files (*.*)"}));
    QCOMPARE(Read(path), Utf16("ab\r\nc", false));
    QCOMPARE(window_->document_path(), path);
    QVERIFY(!window_->modified());

    QTest::keyClicks(text(), "d");
    window_->Dispatch(Command::Save);  // no dialog now
    QCOMPARE(prompter_->file_requests.size(), std::size_t{1});
    QCOMPARE(Read(path), Utf16("ab\r\ncd", false));
    QVERIFY(!window_->modified());

    // The type chosen last is offered by the next dialog, Open included; Save As starts on
    // the document path.
    prompter_->files = {QString(), QString()};
    window_->Dispatch(Command::Open);
    window_->Dispatch(Command::SaveAs);
    QCOMPARE(prompter_->file_requests[1].filter_index, 1);
    QVERIFY(!prompter_->file_requests[1].save);
    QCOMPARE(prompter_->file_requests[2].path, path);
  }

  // A failed save says so, keeps the old file byte for byte and the text modified.
  void FailedSavesKeepTheOldFile() {
    const QString path = Write("old.txt", Utf16(QStringLiteral("old"), false));
    Open(path);
    QTest::keyClicks(text(), QString(3000, 'x'));
    QVERIFY(window_->modified());
    const QString folder = dir_->path();
    const QList<std::pair<const char*, QString>> failures = {
        {"full disk", QStringLiteral("Could not save file.\ncannot write %1: File too large")
                          .arg(path)},
        {"read-only folder",
         QStringLiteral("Could not save file.\ncannot create a file in %1: Permission denied")
             .arg(folder)},
    };
    for (const auto& [name, message] : failures) {
      prompter_->questions.clear();
      prompter_->answers = {Prompter::Answer::Ok};
      if (QByteArray(name) == "full disk") {
        oq::testing::FileSizeLimit limit(1000);
        window_->Dispatch(Command::Save);
      } else {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        oq::testing::ObeyPermissions obey;
        window_->Dispatch(Command::Save);
      }
      QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
      QCOMPARE(prompter_->questions, QStringList{message});
      QCOMPARE(Read(path), Utf16(QStringLiteral("old"), false));
      QVERIFY2(window_->modified(), name);
      QCOMPARE(window_->document_path(), path);
      QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"old.txt"});
    }
  }

  void ExitWithAndWithoutChanges() {
    // Modified: Cancel stays, Yes saves and stays, Exit again ends without asking.
    const QString path = Write("e.txt", Utf16(QStringLiteral("x"), false));
    Open(path);
    QTest::keyClicks(text(), "y");
    prompter_->answers = {Prompter::Answer::Cancel};
    window_->Dispatch(Command::Exit);
    QVERIFY(window_->isVisible());
    QVERIFY(window_->modified());
    prompter_->answers = {Prompter::Answer::Yes};
    window_->Dispatch(Command::Exit);
    QCOMPARE(prompter_->questions,
             (QStringList{"Do you want to save the changes?", "Do you want to save the changes?"}));
    QVERIFY(window_->isVisible());
    QCOMPARE(Read(path), Utf16(QStringLiteral("yx"), false));
    window_->Dispatch(Command::Exit);
    QCOMPARE(prompter_->questions.size(), 2);
    QVERIFY(!window_->isVisible());
  }

  // The close question names what would be lost, and its buttons say what each one keeps.
  void ExitNamesWhatWouldBeLost() {
    const QString both = QStringLiteral(
        "Do you want to save the changes?\n\nThe changes to the text are not saved, and no "
        "file holds the annotation of 1 run: both would be lost.");
    const QString readings = QStringLiteral(
        "Do you want to save the changes?\n\nNo file holds the annotation of 1 run, which "
        "would be lost.");
    const QString path = Write("e.txt", Utf16(kLyric, false));
    Open(path);
    QTest::keyClicks(text(), "x");
    window_->Dispatch(Command::RubyMode);
    QVERIFY(window_->AnnotateRange(1, 3, u""));
    prompter_->choices = {QStringLiteral("Cancel")};
    window_->Dispatch(Command::Exit);
    QCOMPARE(prompter_->questions, QStringList{both});
    QCOMPARE(LastButtons(),
             (QStringList{"Save With Readings", "Export...", "Save Text Only", "Don't Save",
                          "Cancel"}));
    QVERIFY(window_->isVisible());

    // Save Text Only writes the text and stays; the readings are still named.
    prompter_->choices = {QStringLiteral("Save Text Only"), QStringLiteral("Cancel")};
    window_->Dispatch(Command::Exit);
    QCOMPARE(Read(path), Utf16(QStringLiteral("x夜空に光る星\r\n君の名前を呼んだ"), false));
    QVERIFY(window_->isVisible());
    window_->Dispatch(Command::Exit);
    QCOMPARE(prompter_->questions.mid(1), (QStringList{both, readings}));
    QCOMPARE(LastButtons(),
             (QStringList{"Save With Readings", "Export...", "Don't Save", "Cancel"}));

    // Save With Readings keeps them in the file, and then nothing is at stake.
    prompter_->choices = {QStringLiteral("Save With Readings")};
    window_->Dispatch(Command::Exit);
    QCOMPARE(Read(path),
             Utf16(QStringLiteral("x夜空()に光る星\r\n君の名前を呼んだ"), false));
    QVERIFY(window_->isVisible());
    QVERIFY(!window_->modified());
    window_->Dispatch(Command::Exit);
    QCOMPARE(prompter_->questions.size(), 4);
    QVERIFY(!window_->isVisible());
  }

  // Save says once that it keeps only the text while no file holds the readings, and offers
  // to keep them: in brackets that Import reads back, or through Export.
  void SaveOffersToKeepTheReadings() {
    const QByteArray plain = Utf16(QString(kLyric).replace('\n', QStringLiteral("\r\n")), false);
    const QString path = Write("r.txt", plain);
    Open(path);
    window_->Dispatch(Command::RubyMode);
    QVERIFY(window_->AnnotateRange(0, 2, u"よぞら"));
    QVERIFY(window_->AnnotateRange(9, 11, u"なまえ"));
    const QString question = QStringLiteral(
        "Save writes the text only: no file holds the readings of 2 runs yet.\n\n"
        "Save With Readings: the text with its readings in brackets, 日本(にほん), which "
        "File > Import reads back.\n"
        "Export...: text and readings in an export file (HTML, BBS tags or brackets); nothing "
        "is saved now.\n"
        "Save Text Only: the text alone; Orvi does not ask again for this text.");

    // Cancel, and Export... left without exporting, write nothing.
    prompter_->choices = {QStringLiteral("Cancel"), QStringLiteral("Export...")};
    int exports_shown = 0;
    prompter_->other_dialog_script = [&exports_shown](QDialog& d) {
      exports_shown += dynamic_cast<ExportDialog*>(&d) != nullptr;
      d.reject();
    };
    window_->Dispatch(Command::Save);
    window_->Dispatch(Command::Save);
    QCOMPARE(prompter_->questions, (QStringList{question, question}));
    QCOMPARE(LastButtons(0),
             (QStringList{"Save With Readings", "Export...", "Save Text Only", "Cancel"}));
    QCOMPARE(exports_shown, 1);
    QCOMPARE(Read(path), plain);

    // Save With Readings: the file holds both, and File > Import gives them back.
    prompter_->choices = {QStringLiteral("Save With Readings")};
    window_->Dispatch(Command::Save);
    QVERIFY(window_->saves_readings());
    const QByteArray with_readings =
        Utf16(QStringLiteral("夜空(よぞら)に光る星\r\n君の名前(なまえ)を呼んだ"), false);
    QCOMPARE(Read(path), with_readings);
    // Later Saves keep writing them without a question, also after another annotation.
    QVERIFY(window_->AnnotateRange(5, 6, u"ほし"));
    window_->Dispatch(Command::Save);
    QCOMPARE(prompter_->questions.size(), 3);
    QVERIFY(Read(path).contains(Utf16(QStringLiteral("星(ほし)"), false).mid(2)));
    prompter_->answers = {Prompter::Answer::Ok};
    prompter_->files = {path};
    window_->Dispatch(Command::ImportFromFile);
    QCOMPARE(text()->toPlainText(), kLyric);
    const auto entries = window_->list().Entries();
    QCOMPARE(entries.size(), std::size_t{3});
    QCOMPARE(ToQString(entries[2]->reading), QStringLiteral("なまえ"));
    QCOMPARE(entries[2]->start, 9);

    // Save Text Only is asked once: the second Save writes without a word.
    const QString other = Write("t.txt", plain);
    prompter_->answers = {Prompter::Answer::Ok};
    Open(other);
    window_->Dispatch(Command::RubyMode);
    QVERIFY(window_->AnnotateRange(0, 2, u"よぞら"));
    prompter_->questions.clear();
    prompter_->choices = {QStringLiteral("Save Text Only")};
    window_->Dispatch(Command::Save);
    QVERIFY(window_->AnnotateRange(3, 4, u"ほし"));
    window_->Dispatch(Command::Save);
    QCOMPARE(prompter_->questions.size(), 1);
    QCOMPARE(Read(other), plain);
    QVERIFY(!window_->saves_readings());
  }

  // Where brackets would not bring every annotation back, Save does not offer them.
  void SaveOffersNoBracketsThatWouldNotComeBack() {
    const QString tricky = QString::fromUtf8("空(そら)と海");
    const QString path = Write("b.txt", Utf16(tricky, false));
    Open(path);
    window_->Dispatch(Command::RubyMode);
    QVERIFY(window_->AnnotateRange(6, 7, u"うみ"));
    prompter_->choices = {QStringLiteral("Cancel")};
    window_->Dispatch(Command::Save);
    QCOMPARE(LastButtons(),
             (QStringList{"Export...", "Save Text Only", "Cancel"}));
    QVERIFY(prompter_->questions.back().contains(
        QStringLiteral("Brackets would not bring them all back here")));
    prompter_->choices = {QStringLiteral("Cancel")};
    window_->Dispatch(Command::Exit);
    QCOMPARE(LastButtons(),
             (QStringList{"Export...", "Don't Save", "Cancel"}));
    QCOMPARE(Read(path), Utf16(tricky, false));
  }

  void ImportAutoDetectOnAndOff() {
    const QString bbs_first = QString::fromUtf8(
        "[ruby][rb]夜空[/rb][rt]よぞら[/rt][/ruby]と<ruby><rb>星</rb><rt>ほし</rt></ruby>");
    // On: the first ruby tag decides (BBS here, the HTML group stays text).
    QApplication::clipboard()->setText(bbs_first);
    window_->Dispatch(Command::ImportFromClipboard);
    QCOMPARE(window_->tag_type(), std::optional(common::MarkupDialect::Bbs));
    QCOMPARE(text()->toPlainText(),
             QString::fromUtf8("夜空と<ruby><rb>星</rb><rt>ほし</rt></ruby>"));
    QCOMPARE(window_->list().total_count(), 1);
    QCOMPARE(window_->table()->rowCount(), 1);
    QVERIFY(window_->ruby_mode());
    QVERIFY(window_->table_shown());

    // Off: the Tag Type dialog opens on the detected type; choosing another parses in it.
    window_->Dispatch(Command::AutoDetect);
    QVERIFY(!window_->action(Command::AutoDetect)->isChecked());
    QApplication::clipboard()->setText(QString::fromUtf8("<ruby>星<rt>ほし</rt></ruby> 空(そら)"));
    int checked_at_start = -1;
    QString title;
    QStringList radio_texts;
    prompter_->answers = {Prompter::Answer::Ok};  // the clearing question: an annotation exists
    prompter_->other_dialog_scripts.push_back([&](QDialog& d) {
      auto& dialog = dynamic_cast<TagTypeDialog&>(d);
      title = dialog.windowTitle();
      for (int i = 0; i < 3; ++i) {
        radio_texts << dialog.radio(i)->text();
        if (dialog.radio(i)->isChecked()) checked_at_start = i;
      }
      dialog.radio(2)->click();
      dialog.ok_button()->click();
    });
    window_->Dispatch(Command::ImportFromClipboard);
    QCOMPARE(title, QStringLiteral("Tag Type "));
    QCOMPARE(radio_texts, (QStringList{"HTML tags    <ruby>,<rb>,<rt>",
                                       "VEXA BBS tags    [ruby],[rb],[rt]",
                                       "Brackets                                  (,)"}));
    QCOMPARE(checked_at_start, 0);
    QCOMPARE(window_->tag_type(), std::optional(common::MarkupDialect::Brackets));
    QCOMPARE(text()->toPlainText(), QString::fromUtf8("<ruby>星<rt>ほし</rt></ruby> 空"));
    QCOMPARE(window_->list().total_count(), 1);

    // Cancel: the text as it came, no entries, Ruby Mode on all the same.
    prompter_->answers = {Prompter::Answer::Ok};
    prompter_->other_dialog_scripts.push_back(
        [](QDialog& d) { dynamic_cast<TagTypeDialog&>(d).cancel_button()->click(); });
    window_->Dispatch(Command::ImportFromClipboard);
    QCOMPARE(window_->tag_type(), std::nullopt);
    QCOMPARE(text()->toPlainText(), QString::fromUtf8("<ruby>星<rt>ほし</rt></ruby> 空(そら)"));
    QVERIFY(window_->list().empty());
    QVERIFY(window_->ruby_mode());
  }

  void ImportFromFileParsesAndCancelChangesNothing() {
    prompter_->files = {QString()};
    window_->Dispatch(Command::ImportFromFile);
    QVERIFY(!window_->ruby_mode());
    QVERIFY(window_->document_path().isEmpty());

    const QString path = Write("m.txt", Utf16(QString::fromUtf8("夜空(よぞら)の星"), false));
    prompter_->files = {path};
    window_->Dispatch(Command::ImportFromFile);
    QCOMPARE(text()->toPlainText(), QString::fromUtf8("夜空の星"));
    QCOMPARE(window_->list().total_count(), 1);
    QVERIFY(window_->ruby_mode());
    QCOMPARE(window_->document_path(), path);
  }

  // Opening a text whose readings are in markup points to Import, which reads them; a text
  // whose brackets are no readings does not.
  void OpeningReadingsInMarkupPointsToImport() {
    const QString search = QStringLiteral(
        "To experience powerful search, click Adv Find in the Search menu.");
    const QString hint =
        QStringLiteral("This text holds readings in markup: File > Import > From File... reads them.");
    const struct {
      const char* name;
      QString text;
      bool holds;
    } cases[] = {
        {"brackets.txt", QString::fromUtf8("夜空(よぞら)の星"), true},
        {"tags.htm", QString::fromUtf8("<ruby>星<rt>ほし</rt></ruby>"), true},
        {"plain.txt", QString::fromUtf8("(笑) ok (yes)"), false},
    };
    for (const auto& c : cases) {
      Open(Write(QString::fromLatin1(c.name), Utf16(c.text, false)));
      QCOMPARE(text()->toPlainText(), c.text);
      QCOMPARE(window_->StatusPartText(0), c.holds ? hint : search);
    }
    prompter_->files = {dir_->filePath("brackets.txt")};
    window_->Dispatch(Command::ImportFromFile);
    QCOMPARE(window_->list().total_count(), 1);
    QCOMPARE(window_->StatusPartText(0), search);
  }

  // Save must not replace an imported file's markup with the plain text unasked, nor write
  // over the last file after New: both go through the Save As dialog.
  void SaveNeverOverwritesImportedMarkupOrTheFileBeforeNew() {
    const QByteArray marked = Utf16(QString::fromUtf8("夜空(よぞら)の星"), false);
    const QString path = Write("m.txt", marked);
    prompter_->files = {path};
    window_->Dispatch(Command::ImportFromFile);
    QCOMPARE(window_->list().total_count(), 1);
    prompter_->file_requests.clear();
    prompter_->files = {QString()};  // the dialog is cancelled
    window_->Dispatch(Command::Save);
    QCOMPARE(prompter_->file_requests.size(), std::size_t{1});
    QCOMPARE(prompter_->file_requests[0].path, path);  // it starts on the imported file
    QCOMPARE(Read(path), marked);

    // A file without markup is the plain text already: Save writes it in place.
    const QString plain = Write("p.txt", Utf16(QStringLiteral("plain"), false));
    prompter_->answers = {Prompter::Answer::Ok};
    prompter_->files = {plain};
    window_->Dispatch(Command::ImportFromFile);
    prompter_->file_requests.clear();
    window_->Dispatch(Command::Save);
    QVERIFY(prompter_->file_requests.empty());

    prompter_->answers = {Prompter::Answer::Ok};
    window_->Dispatch(Command::New);
    QVERIFY(window_->document_path().isEmpty());
    QTest::keyClicks(text(), "x");
    prompter_->files = {QString()};
    window_->Dispatch(Command::Save);
    QCOMPARE(prompter_->file_requests.size(), std::size_t{1});
    QCOMPARE(Read(plain), Utf16(QStringLiteral("plain"), false));
  }

  // After an import from the clipboard the text is no file's: Save asks where, and the file
  // that was open before stays as it was.
  void SaveAfterAClipboardImportAsksWhere() {
    const QByteArray before = Utf16(kLyric, false);
    const QString path = Write("open.txt", before);
    Open(path);
    QApplication::clipboard()->setText(QStringLiteral("two\nlines"));
    window_->Dispatch(Command::ImportFromClipboard);
    QVERIFY(window_->document_path().isEmpty());
    prompter_->files = {QString()};
    window_->Dispatch(Command::Save);
    QCOMPARE(prompter_->file_requests.size(), std::size_t{2});
    QVERIFY(prompter_->file_requests[1].save);
    // A new name is proposed, never the file that was open before.
    QCOMPARE(prompter_->file_requests[1].path, QStringLiteral("Untitled.txt"));
    QCOMPARE(Read(path), before);
  }

  // A file read only up to a zero character is never shortened unasked: Save names what
  // would be lost and offers another name; the text goes where the user says.
  void SavingATextCutOnLoadingAsksFirst() {
    const struct {
      const char* name;
      QByteArray bytes;
      bool code_page;
    } cases[] = {
        {"u16.txt",
         Utf16(QStringLiteral("ab") + QChar(0) + QStringLiteral("cdefgh"), false), false},
        {"sjis.txt", QByteArray("ab\0cdefgh", 9), true},
    };
    for (const auto& c : cases) {
      prompter_->questions.clear();
      prompter_->file_requests.clear();
      if (c.code_page) AnswerEncoding(nullptr, Button("Shift-Jis"));
      prompter_->answers = {Prompter::Answer::Ok};  // the note that the text was cut
      const QString path = Write(QString::fromLatin1(c.name), c.bytes);
      Open(path);
      QCOMPARE(text()->toPlainText(), QStringLiteral("ab"));
      QVERIFY(window_->document_cut());
      const QString question =
          QStringLiteral("%1 was read only up to a zero character. The file holds %2 bytes; "
                         "saving over it would leave the 6 bytes of the text shown, and "
                         "everything after that zero character would be lost.\n\nSave As... "
                         "keeps the file and saves the text under another name.")
              .arg(QString::fromLatin1(c.name))
              .arg(c.bytes.size());
      prompter_->choices = {QStringLiteral("Cancel")};
      window_->Dispatch(Command::Save);
      QCOMPARE(prompter_->questions.mid(1), QStringList{question});
      QCOMPARE(LastButtons(),
               (QStringList{"Save As...", "Replace File", "Cancel"}));
      QCOMPARE(Read(path), c.bytes);

      // Save As... starts on the file; the text goes to the new name, later Saves too.
      const QString elsewhere = dir_->filePath(QStringLiteral("whole-") + c.name);
      prompter_->choices = {QStringLiteral("Save As...")};
      prompter_->files = {elsewhere};
      window_->Dispatch(Command::Save);
      QCOMPARE(prompter_->file_requests.back().path, path);
      QCOMPARE(Read(path), c.bytes);
      QCOMPARE(Read(elsewhere), Utf16(QStringLiteral("ab"), false));
      QCOMPARE(window_->document_path(), elsewhere);
      window_->Dispatch(Command::Save);
      QCOMPARE(prompter_->questions.size(), 3);
      QCOMPARE(prompter_->file_requests.size(), std::size_t{2});  // Open's and Save As's
    }

    // Replace File is the user's explicit choice; it is asked only once.
    prompter_->questions.clear();
    prompter_->answers = {Prompter::Answer::Ok};
    const QString path = Write("r.txt", cases[0].bytes);
    Open(path);
    prompter_->choices = {QStringLiteral("Replace File")};
    window_->Dispatch(Command::Save);
    QCOMPARE(Read(path), Utf16(QStringLiteral("ab"), false));
    window_->Dispatch(Command::Save);
    QCOMPARE(prompter_->questions.size(), 2);
  }

  // The clipboard import asks once on a modified text; it forgets the code page and the bytes.
  void ClipboardImportOnAModifiedText() {
    AnswerEncoding(nullptr, Button("Shift-Jis"));
    Open(Write("s.txt", Encoded(932, QStringLiteral("歌"))));
    QTest::keyClicks(text(), "a");
    QVERIFY(window_->modified());
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    prompter_->answers = {Prompter::Answer::Cancel};
    window_->Dispatch(Command::ImportFromClipboard);
    QCOMPARE(prompter_->questions, QStringList{kClear});
    QCOMPARE(text()->toPlainText(), QStringLiteral("a歌"));
    QVERIFY(!window_->ruby_mode());
    QCOMPARE(window_->remembered_code_page(), 932u);

    prompter_->answers = {Prompter::Answer::Ok};
    window_->Dispatch(Command::ImportFromClipboard);
    QCOMPARE(text()->toPlainText(), QStringLiteral("pasted"));
    QVERIFY(!window_->modified());
    QCOMPARE(window_->remembered_code_page(), 0u);
    QVERIFY(window_->raw_bytes().empty());
    QVERIFY(!window_->action(Command::Encoding)->isEnabled());
    QVERIFY(window_->ruby_mode());
  }

  void AboutFadesInAndOnlyOkCloses() {
    QString title;
    QStringList labels;
    QSize banner;
    int ticks = 0;
    double opacity = 0;
    bool hand = false, open_after_esc = false, open_after_close = false;
    prompter_->other_dialog_script = [&](QDialog& d) {
      auto& about = dynamic_cast<AboutDialog&>(d);
      about.show();
      title = about.windowTitle();
      for (QLabel* l : about.findChildren<QLabel*>()) labels << l->text();
      banner = about.banner()->pixmap().size();
      hand = about.banner()->cursor().shape() == Qt::PointingHandCursor;
      QTest::mouseClick(about.banner(), Qt::LeftButton);
      while (about.fading()) {
        about.FadeStep();
        ++ticks;
      }
      opacity = about.windowOpacity();
      QTest::keyClick(&about, Qt::Key_Escape);
      open_after_esc = about.isVisible();
      about.close();
      open_after_close = about.isVisible();
      about.ok_button()->click();
    };
    window_->Dispatch(Command::About);
    QCOMPARE(title, QStringLiteral("About Orvi"));
    QVERIFY(labels.contains("Orvi 1.13"));
    QCOMPARE(banner, QSize(420, 120));
    QVERIFY(hand);
    QCOMPARE(prompter_->opened_urls, QList<QUrl>{MainWindow::HomePageUrl()});
    QCOMPARE(ticks, 127);
    QCOMPARE(qRound(opacity * 255), 252);
    QVERIFY(open_after_esc);
    QVERIFY(open_after_close);
  }

  void OnlineManualOpensTheBundledPage() {
    window_->Dispatch(Command::OnlineManual);
    QCOMPARE(prompter_->opened_urls.size(), 1);
    const QUrl url = prompter_->opened_urls[0];
    QVERIFY(url.isLocalFile());
    QFile manual(url.toLocalFile());
    QVERIFY(manual.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(manual.readAll());
    // Every menu command of this window is described.
    for (QAction* a : window_->findChildren<QAction*>()) {
      const QString item = a->text().section('\t', 0, 0);
      if (item.isEmpty() || a->parent() != window_.get()) continue;
      QVERIFY2(html.contains(item.toHtmlEscaped()), qPrintable(item));
    }
  }
};

QTEST_MAIN(FilesTest)
#include "files_test.moc"
