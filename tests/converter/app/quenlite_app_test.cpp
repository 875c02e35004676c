/*
 * Drives the converter's main dialog through its own widgets and checks the settings, widget
 * states, Status window lines and files on disk that result. FakePrompts stands in for the
 * platform's file pickers, yes/no boxes and URL opening, and it records what was asked.
 * ModalHandler polls for the app's modal dialogs and answers them while their exec() loop runs.
 * RunAndWait presses Start and blocks until the batch reports it has finished. Each test builds
 * its own dialog and writes its input files into a QTemporaryDir, so tests share no state.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "common/qt/link_label.h"
#include "common/qt/picture_label.h"
#include "common/qt/version_history_dialog.h"
#include "converter/app/advanced_options_dialog.h"
#include "converter/app/main_dialog.h"
#include "converter/app/prompts.h"
#include "converter/app/save_dialog.h"
#include "converter/app/select_encoding_dialog.h"
#include "converter/app/status_window.h"
#include "converter/app/version_history.h"

using quenlite::app::AdvancedOptionsDialog;
using quenlite::app::MainDialog;
using quenlite::app::SaveDialog;
using quenlite::app::SelectEncodingDialog;

namespace {

// Answers the platform dialogs as a test sets them up, and records what was asked.
class FakePrompts : public quenlite::app::Prompts {
 public:
  // What ChooseSourceFiles returns; an empty list acts as a cancelled picker.
  QStringList files;
  // What ChooseFolder returns; empty acts as a cancel.
  QString folder;
  QString save_file;
  // The answer every AskYesNo gives, read at the moment it is asked, so a handler can change it
  // between two questions.
  bool yes = false;
  // The title of each folder request, in order, so a test can tell source requests from
  // destination requests.
  QStringList folder_titles;
  // Each question as "caption|text", so a test can compare one list of strings for caption and
  // text together.
  QStringList questions;
  QList<QUrl> opened;

  QStringList ChooseSourceFiles(QWidget*) override { return files; }
  QString ChooseFolder(QWidget*, const QString& title) override {
    folder_titles << title;
    return folder;
  }
  QString ChooseSaveFile(QWidget*, const QString&) override { return save_file; }
  bool AskYesNo(QWidget*, const QString& caption, const QString& text) override {
    questions << caption + QLatin1Char('|') + text;
    return yes;
  }
  void OpenUrl(const QUrl& url) override { opened << url; }
};

// Runs `handler` on the next `limit` modal dialogs of type T that come up while this object
// lives; each dialog is handled once.
template <typename T>
class ModalHandler {
 public:
  // Polls every 5 ms rather than waiting for a signal, because the dialog is opened by exec()
  // inside the code under test and only the event loop of that exec() can run the handler.
  explicit ModalHandler(std::function<void(T*)> handler, int limit = 1)
      : handler_(std::move(handler)) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this, limit] {
      auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
      // The "handled" property on the dialog itself keeps a dialog that is still closing from
      // being answered twice by later ticks.
      if (dialog == nullptr || !dialog->isVisible() || dialog->property("handled").toBool()) return;
      dialog->setProperty("handled", true);
      // The count and the mark come before the handler runs, so a tick that arrives while the
      // handler is running sees this dialog as already done; after `limit` dialogs the timer stops
      // and later dialogs of this type are left alone.
      if (++count == limit) timer_.stop();
      handler_(dialog);
      // A handler that failed part-way leaves its dialog open: end it so the test goes on.
      if (dialog->isVisible()) {
        // qFail records the failure here; the dialog is then rejected so its exec() returns and
        // the test does not hang.
        QTest::qFail("the dialog was left open", __FILE__, __LINE__);
        dialog->done(QDialog::Rejected);
      }
    });
    timer_.start();
  }
  // How many dialogs were handled; tests compare it to prove the dialog really came up and was
  // answered.
  int count = 0;

 private:
  std::function<void(T*)> handler_;
  QTimer timer_;
};

// Gives the code page's display name as a QString, the form the encoding boxes and list items
// show.
QString NameOf(common::CodePage cp) {
  return QString::fromStdU16String(common::CodePageDisplayName(cp));
}

// QVERIFY returns only from this helper, so the calling test goes on after a failed open; the
// QFile destructor closes the file and flushes the bytes.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A missing or unreadable file yields an empty array, so a comparison fails plainly instead of
// stopping the test.
QByteArray ReadFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

// Copies the Status window's lines in display order, oldest first.
QStringList LogLines(const MainDialog& dialog) {
  QStringList out;
  const QListWidget* list = dialog.statusWindow()->list();
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

// The spy is attached before the click so no batchFinished emitted after the click is missed; the
// 20-second wait leaves room for batches that stop at modal Save dialogs answered by a
// ModalHandler.
void RunAndWait(MainDialog& dialog) {
  QSignalSpy done(&dialog, &MainDialog::batchFinished);
  dialog.controls().start->click();
  QVERIFY(done.wait(20000));
}

// setCurrentIndex alone does not emit activated, which Qt sends only for a user's pick, so it is
// emitted here to take the same path a user's choice would.
void Choose(QComboBox* box, int index) {
  box->setCurrentIndex(index);
  emit box->activated(index);
}

}  // namespace

// QtTest runs each private slot as a separate test case in the order declared.
class QuenliteAppTest : public QObject {
  Q_OBJECT

 private slots:
  void startupState();
  void tagAndFormatConversionExcludeEachOther();
  void contentConversionOffAndOn();
  void resetRestoresStartState();
  void sourceAndDestinationBoxes();
  void modeSwitchAndFolders();
  void dropSelectsSource();
  void advancedOptionsPairsAndLink();
  void historyAndAdvancedShareAPlace();
  void selectEncodingDialog();
  void batchLogLinesInStatusWindow();
  void toAllSkipAcrossTwoExisting();
  void renameToExistingAnsweredNoThenYes();
  void saveDialogOnlyClosesThroughItsButtons();
  void failuresOfAHiddenLogOfferTheStatusWindow();
  void mainDialogFitsALaptopScreen();
  void dialogsReopenWhereTheyWereClosed();
  void statusWindowLayoutAndFollowing();
  void linksOpenPages();
};

void QuenliteAppTest::startupState() {
  FakePrompts prompts;
  MainDialog dialog(prompts);
  dialog.show();
  const auto& c = dialog.controls();
  QCOMPARE(dialog.windowTitle(), QString::fromUtf8("Quenlite ☆ For vexa"));
  QVERIFY(c.from_files->isChecked());
  QVERIFY(!c.from_directory->isChecked());
  QVERIFY(c.recursive->isChecked());
  QVERIFY(!c.recursive->isEnabled());
  struct Box {
    QCheckBox* box;
    bool checked;
  };
  // Each box's expected start state; the box's text is the failure message, so a mismatch names
  // the box.
  for (const Box& b : {Box{c.show_status, false}, Box{c.content_conversion, true},
                       Box{c.file_name_conversion, false}, Box{c.format_conversion, false},
                       Box{c.tag_type_conversion, false}, Box{c.split_album, false},
                       Box{c.auto_rename, true}, Box{c.force_unicode, true},
                       Box{c.add_break, true}})
    QVERIFY2(b.box->isChecked() == b.checked, qPrintable(b.box->text()));
  // Add Break stays disabled because the destination tag type starts at "None".
  QVERIFY(!c.add_break->isEnabled());
  // The defaults are code page 932 for the source and 936 for the destination.
  QCOMPARE(c.source_encoding->text(), NameOf(932));
  QCOMPARE(c.destination_encoding->text(), NameOf(936));
  QVERIFY(c.source_encoding_button->isEnabled());
  // Start stays disabled until a source has been chosen.
  QVERIFY(!c.start->isEnabled());
  QVERIFY(!c.source_format->isEnabled());
  QVERIFY(!c.destination_tag_type->isEnabled());
  QCOMPARE(c.destination_tag_type->currentText(), QStringLiteral("None"));
  QCOMPARE(c.more->text(), QStringLiteral("more ..."));
  QVERIFY(!dialog.statusWindow()->isVisible());
  // The source "..." is the default button, which is why Return below opens the file picker.
  QVERIFY(c.source_browse->isDefault());
  QCOMPARE(c.progress->value(), 0);

  // Esc leaves the main dialog open; typing into a path box changes nothing.
  QTest::keyClick(&dialog, Qt::Key_Escape);
  QVERIFY(dialog.isVisible());
  // Typing into the path box leaves both the box and the selection empty: paths come only from the
  // pickers or from a drop.
  QTest::keyClicks(c.source_path, QStringLiteral("abc"));
  QVERIFY(c.source_path->text().isEmpty());
  QVERIFY(dialog.selection().source_folder.empty());

  // Enter acts on the source "..."; the close box closes the dialog.
  prompts.files = {QDir::tempPath() + QStringLiteral("/song.lrc")};
  QTest::keyClick(&dialog, Qt::Key_Return);
  QCOMPARE(c.source_path->text(), prompts.files.front());
  // close() returns true only if the close event was accepted.
  QVERIFY(dialog.close());
  QVERIFY(!dialog.isVisible());
}

void QuenliteAppTest::tagAndFormatConversionExcludeEachOther() {
  FakePrompts prompts;
  MainDialog dialog(prompts);
  const auto& c = dialog.controls();

  // Turning tag type conversion on enables both tag type boxes.
  c.tag_type_conversion->click();
  QVERIFY(c.source_tag_type->isEnabled());
  QVERIFY(c.destination_tag_type->isEnabled());
  QVERIFY(!c.add_break->isEnabled());  // destination tag type "None"
  // Destination index 1 is HTML because position 0 of the converter list is "None".
  Choose(c.destination_tag_type, 1);
  QCOMPARE(dialog.settings().destination_tag_type, std::optional(common::MarkupDialect::Html));
  QVERIFY(c.add_break->isEnabled());
  // Add Break starts checked, so this click turns the setting off.
  c.add_break->click();
  QVERIFY(!dialog.settings().add_break_at_line_ends);
  // Index 3 is Brackets, for which Add Break is disabled; going back to HTML enables it again.
  Choose(c.destination_tag_type, 3);
  QVERIFY(!c.add_break->isEnabled());
  Choose(c.destination_tag_type, 1);
  QVERIFY(c.add_break->isEnabled());

  // Format conversion on switches tag conversion off, and the other way round.
  c.format_conversion->click();
  QVERIFY(dialog.settings().format_conversion);
  QVERIFY(!dialog.settings().tag_type_conversion);
  QVERIFY(!c.tag_type_conversion->isChecked());
  QVERIFY(!c.source_tag_type->isEnabled());
  QVERIFY(!c.destination_tag_type->isEnabled());
  QVERIFY(!c.add_break->isEnabled());
  QVERIFY(c.destination_format->isEnabled());

  c.tag_type_conversion->click();
  QVERIFY(!dialog.settings().format_conversion);
  QVERIFY(!c.format_conversion->isChecked());
  QVERIFY(!c.source_format->isEnabled());
  // The HTML choice made earlier survives the format detour, so Add Break is enabled again at
  // once.
  QVERIFY(c.add_break->isEnabled());  // HTML Tags still chosen
}

void QuenliteAppTest::contentConversionOffAndOn() {
  FakePrompts prompts;
  MainDialog dialog(prompts);
  dialog.show();
  const auto& c = dialog.controls();
  const common::CodePage ansi = common::AnsiCodePage();

  // Pick Big5 as the source code page through the Select Encoding dialog.
  ModalHandler<SelectEncodingDialog> pick([](SelectEncodingDialog* d) {
    d->button(QStringLiteral("B I G 5"))->click();
    d->button(QStringLiteral("OK"))->click();
  });
  c.source_encoding_button->click();
  QCOMPARE(pick.count, 1);
  QCOMPARE(dialog.settings().source_code_page, 950u);
  QCOMPARE(c.source_encoding->text(), NameOf(950));

  // Switching content conversion off sets both code pages to the ANSI code page and disables the
  // encoding controls.
  c.content_conversion->click();
  QCOMPARE(dialog.settings().source_code_page, ansi);
  QCOMPARE(dialog.settings().destination_code_page, ansi);
  QCOMPARE(c.source_encoding->text(), c.destination_encoding->text());
  QVERIFY(!c.source_encoding->isEnabled());
  QVERIFY(!c.destination_encoding_button->isEnabled());
  // File name conversion still needs code pages, so turning it on while content conversion is off
  // enables the encoding controls again.
  c.file_name_conversion->click();
  QVERIFY(c.source_encoding->isEnabled());
  QVERIFY(c.destination_encoding_button->isEnabled());
  c.file_name_conversion->click();

  // Switching content conversion back on restores the pair that was in use before it was switched
  // off: Big5 and the default 936.
  c.content_conversion->click();
  QCOMPARE(dialog.settings().source_code_page, 950u);
  QCOMPARE(dialog.settings().destination_code_page, 936u);
  QCOMPARE(c.destination_encoding->text(), NameOf(936));
  QVERIFY(c.source_encoding->isEnabled());
}

void QuenliteAppTest::resetRestoresStartState() {
  QTemporaryDir dir;
  FakePrompts prompts;
  prompts.files = {dir.filePath(QStringLiteral("song.lrc"))};
  MainDialog dialog(prompts);
  dialog.show();
  const auto& c = dialog.controls();
  // A chosen source enables Start; it is checked first so that the reset can be seen to disable it
  // again.
  c.source_browse->click();
  QVERIFY(c.start->isEnabled());
  c.content_conversion->click();  // saves 932/936
  c.format_conversion->click();
  c.split_album->click();
  c.show_status->click();
  QVERIFY(dialog.statusWindow()->isVisible());
  ModalHandler<AdvancedOptionsDialog> upper([](AdvancedOptionsDialog* d) {
    d->box(AdvancedOptionsDialog::kUpper)->click();
    d->accept();
  });
  // The link's clicked signal is emitted directly, not by a mouse click, and it opens the Advanced
  // Options dialog modally.
  c.more->clicked();
  // Any active advanced flag adds the "(activated)" prefix to the link.
  QCOMPARE(c.more->text(), QStringLiteral("(activated) more ..."));

  // Reset must undo every change made above, including the advanced flags and the source and
  // destination paths.
  c.reset->click();
  // A default-constructed Settings is the reference for the start code pages.
  const quenlite::Settings fresh;
  const quenlite::Settings& s = dialog.settings();
  QCOMPARE(s.show_status_window, false);
  QCOMPARE(s.encoding_conversion_with_content, true);
  QCOMPARE(s.format_conversion, false);
  QCOMPARE(s.split_album_name, false);
  QCOMPARE(s.advanced.Active(), false);
  // Content conversion comes back on without restoring the ANSI pair: the start code pages.
  QCOMPARE(s.source_code_page, fresh.source_code_page);
  QCOMPARE(s.destination_code_page, fresh.destination_code_page);
  QVERIFY(!dialog.statusWindow()->isVisible());
  QVERIFY(!c.show_status->isChecked());
  QCOMPARE(c.more->text(), QStringLiteral("more ..."));
  QVERIFY(c.source_path->text().isEmpty());
  QVERIFY(c.destination_path->text().isEmpty());
  QVERIFY(!c.start->isEnabled());
  QVERIFY(!c.format_conversion->isChecked());
  QVERIFY(c.content_conversion->isChecked());

  // The next opening of Advanced Options shows nothing selected.
  bool any_checked = true;
  ModalHandler<AdvancedOptionsDialog> look([&](AdvancedOptionsDialog* d) {
    any_checked = false;
    for (int f = 0; f < AdvancedOptionsDialog::kFlagCount; ++f)
      any_checked = any_checked || d->box(static_cast<AdvancedOptionsDialog::Flag>(f))->isChecked();
    d->reject();
  });
  c.more->clicked();
  QVERIFY(!any_checked);
}

void QuenliteAppTest::sourceAndDestinationBoxes() {
  QTemporaryDir dir;
  const QString folder = dir.path() + QLatin1Char('/');
  FakePrompts prompts;
  prompts.files = {folder + QString::fromUtf8("歌詞.lrc")};
  MainDialog dialog(prompts);
  const auto& c = dialog.controls();
  // The bar is set to 0 first to give a known start value before anything is selected.
  c.progress->setValue(0);

  c.source_browse->click();
  QCOMPARE(c.source_path->text(), folder + QString::fromUtf8("歌詞.lrc"));
  // By default the destination is the source's own folder with "_quenlite_" put before the file
  // name.
  QCOMPARE(c.destination_path->text(), folder + QString::fromUtf8("_quenlite_歌詞.lrc"));
  QVERIFY(c.start->isEnabled());

  // The destination name follows the lyric format and the naming options at once.
  c.format_conversion->click();
  // Destination format index 1 gives the ".kra" extension and index 0 gives ".txt"; the name is
  // rebuilt on each choice.
  Choose(c.destination_format, 1);
  QCOMPARE(c.destination_path->text(), folder + QString::fromUtf8("_quenlite_歌詞.kra"));
  Choose(c.destination_format, 0);
  QCOMPARE(c.destination_path->text(), folder + QString::fromUtf8("_quenlite_歌詞.txt"));
  // Turning Auto Rename off drops the "_quenlite_" prefix.
  c.auto_rename->click();
  QCOMPARE(c.destination_path->text(), folder + QString::fromUtf8("歌詞.txt"));

  // A destination file chosen in the save dialog; choosing the source again regenerates it.
  prompts.save_file = folder + QStringLiteral("out/picked.txt");
  // With a single source the destination "..." asks for a file through ChooseSaveFile, never for a
  // folder.
  c.destination_browse->click();
  QCOMPARE(c.destination_path->text(), folder + QStringLiteral("out/picked.txt"));
  QVERIFY(prompts.folder_titles.isEmpty());
  // Choosing the source again keeps the folder of the chosen destination but takes the file name
  // from the new source.
  c.source_browse->click();
  QCOMPARE(c.destination_path->text(), folder + QStringLiteral("out/") + QString::fromUtf8("歌詞.txt"));

  // Several files: both boxes count them, and the destination is chosen as a folder.
  prompts.files = {folder + QStringLiteral("a.txt"), folder + QStringLiteral("b.cue"),
                   folder + QStringLiteral("c.kra")};
  // The bar is set to a finished 3 of 3 so that the new selection can be seen to reset it.
  c.progress->setRange(0, 3);
  c.progress->setValue(3);
  c.source_browse->click();
  QCOMPARE(c.progress->value(), 0);
  // Several files are shown as their folder followed by "{n files}", here with n = 3.
  QCOMPARE(c.source_path->text(), folder + QStringLiteral("{3 files}"));
  QCOMPARE(c.destination_path->text(), folder + QStringLiteral("out/{3 files}"));
  prompts.folder = dir.path() + QStringLiteral("/dest");
  // With several files the destination "..." asks for a folder instead, with its own title.
  c.destination_browse->click();
  QCOMPARE(prompts.folder_titles, QStringList{QStringLiteral("Please choose the destination folder:")});
  QCOMPARE(c.destination_path->text(), dir.path() + QStringLiteral("/dest/{3 files}"));

  // A cancelled dialog changes nothing.
  prompts.files.clear();
  c.source_browse->click();
  QCOMPARE(c.source_path->text(), folder + QStringLiteral("{3 files}"));
}

void QuenliteAppTest::modeSwitchAndFolders() {
  QTemporaryDir dir;
  const QString folder = dir.path() + QLatin1Char('/');
  FakePrompts prompts;
  prompts.files = {folder + QStringLiteral("a.txt"), folder + QStringLiteral("b.txt")};
  MainDialog dialog(prompts);
  const auto& c = dialog.controls();
  c.source_browse->click();
  QVERIFY(c.start->isEnabled());

  // Another mode empties the source side only.
  c.from_directory->click();
  QVERIFY(c.source_path->text().isEmpty());
  QVERIFY(!c.start->isEnabled());
  QVERIFY(c.recursive->isEnabled());
  QVERIFY(dialog.selection().DestinationSet());

  prompts.folder = dir.path() + QStringLiteral("/lyrics");
  c.source_browse->click();
  QCOMPARE(prompts.folder_titles.last(), QStringLiteral("Please choose the source folder:"));
  // A chosen folder gets a trailing "/".
  QCOMPARE(c.source_path->text(), dir.path() + QStringLiteral("/lyrics/"));
  // The destination is still the folder of the files chosen earlier.
  QCOMPARE(c.destination_path->text(), folder);
  QVERIFY(c.start->isEnabled());
  // Recursion starts checked; it can be changed only in folder mode.
  c.recursive->click();
  QVERIFY(!dialog.settings().recursive_subdirectories);
  QVERIFY(!c.recursive->isChecked());

  // An empty folder is how FakePrompts cancels the picker.
  prompts.folder.clear();  // cancelled
  c.source_browse->click();
  QCOMPARE(c.source_path->text(), dir.path() + QStringLiteral("/lyrics/"));

  // Back to file mode: the source is cleared again and Recursive is disabled.
  c.from_files->click();
  QVERIFY(c.source_path->text().isEmpty());
  QVERIFY(!c.recursive->isEnabled());
}

void QuenliteAppTest::dropSelectsSource() {
  QTemporaryDir dir;
  QDir(dir.path()).mkdir(QStringLiteral("sub"));
  FakePrompts prompts;
  MainDialog dialog(prompts);
  const auto& c = dialog.controls();

  // A dropped folder switches the mode to Directory and takes the folder as the source, with "/"
  // added.
  QVERIFY(dialog.DropSource({dir.filePath(QStringLiteral("sub"))}));
  QCOMPARE(dialog.settings().source_mode, quenlite::SourceMode::Directory);
  QCOMPARE(c.source_path->text(), dir.filePath(QStringLiteral("sub")) + QLatin1Char('/'));

  // Files of two folders cannot be one selection: nothing changes.
  QVERIFY(!dialog.DropSource({dir.filePath(QStringLiteral("a.txt")),
                              dir.filePath(QStringLiteral("sub/b.txt"))}));
  QCOMPARE(dialog.settings().source_mode, quenlite::SourceMode::Directory);

  // None of these dropped files are ever created, so whether a drop is accepted depends on their
  // paths: both here share one folder.
  QVERIFY(dialog.DropSource({dir.filePath(QStringLiteral("a.txt")),
                             dir.filePath(QStringLiteral("b.txt"))}));
  QCOMPARE(dialog.settings().source_mode, quenlite::SourceMode::Files);
  QCOMPARE(c.source_path->text(), dir.path() + QStringLiteral("/{2 files}"));
  QVERIFY(c.start->isEnabled());
}

void QuenliteAppTest::advancedOptionsPairsAndLink() {
  FakePrompts prompts;
  MainDialog dialog(prompts);
  dialog.show();
  const auto& c = dialog.controls();
  using F = AdvancedOptionsDialog;

  // Upper and Lower form a pair in which at most one is checked; clicking the checked one unchecks
  // it.
  ModalHandler<AdvancedOptionsDialog> first([](AdvancedOptionsDialog* d) {
    QCOMPARE(d->windowTitle(), QStringLiteral("Advanced Options"));
    QCOMPARE(d->box(F::kSimplified)->text(), QStringLiteral("Traditional to Simplified "));
    QCOMPARE(d->box(F::kHiragana)->text(), QStringLiteral("Katakana to Hiragana "));
    d->box(F::kUpper)->click();
    d->box(F::kLower)->click();
    QVERIFY(!d->box(F::kUpper)->isChecked());
    QVERIFY(d->box(F::kLower)->isChecked());
    d->box(F::kLower)->click();  // the selected one again: neither
    QVERIFY(!d->box(F::kLower)->isChecked());
    QVERIFY(!d->box(F::kUpper)->isChecked());
    d->box(F::kUpper)->click();
    d->box(F::kKatakana)->click();
    // Traditional and Simplified are such a pair as well, so the later click on Simplified wins.
    d->box(F::kTraditional)->click();
    d->box(F::kSimplified)->click();
    // working() is the dialog's own copy of the flags; they reach the settings only when the
    // dialog is accepted.
    QVERIFY(d->working().upper_case && d->working().to_katakana && d->working().to_simplified);
    QVERIFY(!d->working().to_traditional);
    d->accept();
  });
  c.more->clicked();
  QCOMPARE(first.count, 1);
  QCOMPARE(c.more->text(), QStringLiteral("(activated) more ..."));
  QVERIFY(dialog.settings().advanced.upper_case);
  QVERIFY(dialog.settings().advanced.to_katakana);

  // Cancel after changing the selection changes neither the flags nor the link.
  ModalHandler<AdvancedOptionsDialog> cancel([](AdvancedOptionsDialog* d) {
    QVERIFY(d->box(F::kUpper)->isChecked());
    d->box(F::kLower)->click();
    d->reject();
  });
  c.more->clicked();
  QVERIFY(dialog.settings().advanced.upper_case);
  QVERIFY(!dialog.settings().advanced.lower_case);
  QCOMPARE(c.more->text(), QStringLiteral("(activated) more ..."));

  // OK with nothing selected: back to "more ...".
  ModalHandler<AdvancedOptionsDialog> clear([](AdvancedOptionsDialog* d) {
    d->box(F::kUpper)->click();
    d->box(F::kKatakana)->click();
    d->box(F::kSimplified)->click();
    d->accept();
  });
  c.more->clicked();
  QVERIFY(!dialog.settings().advanced.Active());
  QCOMPARE(c.more->text(), QStringLiteral("more ..."));
}

void QuenliteAppTest::historyAndAdvancedShareAPlace() {
  FakePrompts prompts;
  MainDialog dialog(prompts);
  dialog.show();
  QPoint closed_at;
  // The dialog is moved to a known spot, and that spot is recorded before it closes.
  ModalHandler<AdvancedOptionsDialog> advanced([&](AdvancedOptionsDialog* d) {
    d->move(37, 41);
    closed_at = d->pos();
    d->reject();
  });
  dialog.controls().more->clicked();
  QCOMPARE(advanced.count, 1);

  QPoint history_at;
  QString text;
  bool stayed_open = false;
  // The version history dialog must open where the Advanced Options dialog was last closed.
  ModalHandler<common::qt::VersionHistoryDialog> history([&](common::qt::VersionHistoryDialog* d) {
    history_at = d->pos();
    text = d->text()->toPlainText();
    // Escape must not close this dialog, so it is still visible afterwards; only OK ends it.
    QTest::keyClick(d, Qt::Key_Escape);
    stayed_open = d->isVisible();
    d->okButton()->click();
  });
  dialog.controls().version->clicked();
  QCOMPARE(history.count, 1);
  QVERIFY(stayed_open);
  QCOMPARE(history_at, closed_at);
  // The newest version comes first.
  QVERIFY(text.startsWith(QStringLiteral("Quenlite 0.43  -  2006.01.01\n* ")));
  QVERIFY(text.contains(QStringLiteral("\n\nQuenlite 0.10  -  2005.")));
  // Every block: a heading, then notes beginning with "*".
  for (const QString& block : text.trimmed().split(QStringLiteral("\n\n"))) {
    const QStringList lines = block.split(QLatin1Char('\n'));
    QVERIFY2(lines.size() >= 2, qPrintable(block));
    QVERIFY(QRegularExpression(QStringLiteral("^Quenlite 0\\.\\d\\d  -  200[56]\\.\\d\\d\\.\\d\\d$"))
                .match(lines.front())
                .hasMatch());
    for (int i = 1; i < lines.size(); ++i) QVERIFY(lines[i].startsWith(QLatin1Char('*')));
  }
  // The raw history uses CRLF line ends, while the displayed text above is split on bare "\n".
  QVERIFY(quenlite::app::QuenliteHistory().contains(QStringLiteral("\r\n")));
}

void QuenliteAppTest::selectEncodingDialog() {
  QWidget owner;
  owner.setGeometry(100, 100, 800, 600);
  // A RememberedPlace starts out unplaced; the dialog stores its position in it when it closes.
  common::RememberedPlace place;
  SelectEncodingDialog d(&owner, 932, place);
  QCOMPARE(d.windowTitle(), QStringLiteral("Select Encoding"));
  QCOMPARE(d.nameEdit()->text(), NameOf(932));
  QVERIFY(d.nameEdit()->isReadOnly());
  QListWidget* list = d.list();
  QVERIFY(list->count() > 2);
  QStringList texts;
  bool has1200 = false, has1201 = false;
  // Each item carries its code page as Qt::UserRole data, and its text begins with that number.
  for (int i = 0; i < list->count(); ++i) {
    texts << list->item(i)->text();
    const uint cp = list->item(i)->data(Qt::UserRole).toUInt();
    QVERIFY(list->item(i)->text().startsWith(QString::number(cp)));
    has1200 = has1200 || cp == 1200;
    has1201 = has1201 || cp == 1201;
  }
  QVERIFY(has1200 && has1201);
  // The list must already be in string order; for example "1200" sorts before "932" because '1'
  // comes before '9'.
  QStringList sorted = texts;
  std::sort(sorted.begin(), sorted.end());
  QCOMPARE(texts, sorted);
  // At the start exactly one item is selected: the code page given to the constructor.
  QCOMPARE(list->selectedItems().size(), 1);
  QCOMPARE(list->selectedItems().front()->text(), NameOf(932));

  struct Case {
    const char* button;
    common::CodePage cp;
  };
  // Each shortcut button chooses its code page at once and shows the name in the box; "Default"
  // means the ANSI code page.
  for (const Case& k : {Case{"G B K", 936}, Case{"B I G 5", 950}, Case{"Unicode", 1200},
                        Case{"Shift-Jis", 932}, Case{"Default", common::AnsiCodePage()}}) {
    d.button(QString::fromLatin1(k.button))->click();
    QCOMPARE(d.chosen(), k.cp);
    QCOMPARE(d.nameEdit()->text(), NameOf(k.cp));
  }

  // A single click only moves the selection; ">> Select" or a double click chooses.
  const int row1201 = texts.indexOf(NameOf(1201));
  QVERIFY(row1201 >= 0);
  // Moving the current row alone does not change the choice, which is still the ANSI code page
  // from the "Default" button.
  list->setCurrentRow(row1201);
  QCOMPARE(d.chosen(), common::AnsiCodePage());
  d.button(QStringLiteral(">> Select"))->click();
  QCOMPARE(d.chosen(), 1201u);
  QCOMPARE(d.nameEdit()->text(), NameOf(1201));
  const int row950 = texts.indexOf(NameOf(950));
  list->setCurrentRow(row950);
  emit list->itemDoubleClicked(list->item(row950));
  QCOMPARE(d.chosen(), 950u);
  // With nothing selected, ">> Select" keeps the previous choice.
  list->clearSelection();
  d.button(QStringLiteral(">> Select"))->click();
  QCOMPARE(d.chosen(), 950u);

  // OK is the only way out.
  QTimer::singleShot(0, [&] {
    QTest::keyClick(&d, Qt::Key_Escape);
    d.close();
    QVERIFY(d.isVisible());
    d.button(QStringLiteral("OK"))->click();
  });
  QCOMPARE(d.exec(), QDialog::Accepted);
  // Closing through OK stores the dialog's position in the shared place.
  QVERIFY(place.placed());
  QCOMPARE(d.chosen(), 950u);
}

void QuenliteAppTest::batchLogLinesInStatusWindow() {
  QTemporaryDir dir;
  QDir(dir.path()).mkdir(QStringLiteral("src"));
  const QString src = dir.path() + QStringLiteral("/src/");
  const QString dst = dir.path() + QStringLiteral("/dst/");
  WriteFile(src + QString::fromUtf8("歌.txt"), QByteArray("\x93\xfa\x96\x7b", 4));  // 日本 in Shift-JIS
  // The zero byte makes this file fail at translation as binary.
  WriteFile(src + QStringLiteral("binary.txt"), QByteArray("a\0b", 3));
  FakePrompts prompts;
  prompts.files = {src + QString::fromUtf8("歌.txt"), src + QStringLiteral("binary.txt")};
  // A destination folder is set, so the outputs go there rather than next to the sources.
  prompts.folder = dir.path() + QStringLiteral("/dst");
  MainDialog dialog(prompts);
  dialog.show();
  const auto& c = dialog.controls();
  c.source_browse->click();
  c.destination_browse->click();

  // With the Status window off a batch logs nothing; as a file failed, a message box says so
  // and offers the window (declined here).
  RunAndWait(dialog);
  QCOMPARE(dialog.statusWindow()->list()->count(), 0);
  QCOMPARE(prompts.questions,
           QStringList({QStringLiteral("Quenlite|1 of 2 files could not be converted.\n\n"
                                       "Show the status window?")}));
  QVERIFY(!dialog.statusWindow()->isVisible());
  QVERIFY(!c.show_status->isChecked());
  // The bar counts files: it ends at 2 of 2 even though one file failed.
  QCOMPARE(c.progress->maximum(), 2);
  QCOMPARE(c.progress->value(), 2);
  // The text is written in the default destination code page 936 under the default prefixed name.
  QCOMPARE(ReadFile(dst + QString::fromUtf8("_quenlite_歌.txt")), QByteArray("\xc8\xd5\xb1\xbe", 4));
  QVERIFY(c.start->isEnabled());

  // The earlier output is removed so that the next run creates it again instead of stopping at the
  // Save dialog.
  QFile::remove(dst + QString::fromUtf8("_quenlite_歌.txt"));
  c.show_status->click();
  QVERIFY(dialog.statusWindow()->isVisible());
  RunAndWait(dialog);
  // Only the earlier question is recorded: with the window shown, the failure is not asked about
  // again.
  QCOMPARE(prompts.questions.size(), 1);  // the window is shown: no message box
  // Lines must match exactly. Each file gets a heading and one line per step, a failed step adds
  // an indented reason, and the batch ends with a summary.
  const QStringList expected = {
      QStringLiteral("prcoessing \"%1\".").arg(src + QString::fromUtf8("歌.txt")),
      QStringLiteral("  load file: succeeded."),
      QStringLiteral("  check unicode signature: not found."),
      QStringLiteral("  translate into unicode: succeeded."),
      QStringLiteral("  encode from unicode: succeeded."),
      QStringLiteral("  generate dest. filename: \"%1\", succeeded.")
          .arg(dst + QString::fromUtf8("_quenlite_歌.txt")),
      QStringLiteral("  save dest. file: succeeded. (create new)"),
      QStringLiteral("prcoessing \"%1\".").arg(src + QStringLiteral("binary.txt")),
      QStringLiteral("  load file: succeeded."),
      QStringLiteral("  check unicode signature: not found."),
      QStringLiteral("  translate into unicode: failed."),
      QStringLiteral("    the file holds a zero byte and looks binary, not like text"),
      QStringLiteral("2 files: 1 written, 1 failed"),
  };
  QCOMPARE(LogLines(dialog), expected);

  // A second batch's lines follow the first's; the newest line is in view, none selected.
  QFile::remove(dst + QString::fromUtf8("_quenlite_歌.txt"));
  // The window is made small so that the lines overflow and the list has to scroll to show the
  // newest one.
  dialog.statusWindow()->resize(400, 150);
  RunAndWait(dialog);
  QCOMPARE(LogLines(dialog), expected + expected);
  QListWidget* list = dialog.statusWindow()->list();
  QVERIFY(list->selectedItems().isEmpty());
  QVERIFY(list->verticalScrollBar()->maximum() > 0);
  const QRect newest = list->visualItemRect(list->item(list->count() - 1));
  // The last item lies wholly inside the viewport.
  QVERIFY(newest.top() >= 0);
  QVERIFY(newest.bottom() < list->viewport()->height());
}

void QuenliteAppTest::toAllSkipAcrossTwoExisting() {
  QTemporaryDir dir;
  const QString folder = dir.path() + QLatin1Char('/');
  // Both sources and both default outputs exist, so each output would need a Save dialog.
  WriteFile(folder + QStringLiteral("a.txt"), "new a");
  WriteFile(folder + QStringLiteral("b.txt"), "new b");
  WriteFile(folder + QStringLiteral("_quenlite_a.txt"), "old a");
  WriteFile(folder + QStringLiteral("_quenlite_b.txt"), "old b");
  FakePrompts prompts;
  prompts.files = {folder + QStringLiteral("a.txt"), folder + QStringLiteral("b.txt")};
  MainDialog dialog(prompts);
  dialog.show();
  dialog.controls().show_status->click();
  dialog.controls().source_browse->click();

  QString shown;
  // The handler records the shown path, sets "To All", which disables Rename, and then skips.
  ModalHandler<SaveDialog> skip_all([&](SaveDialog* d) {
    shown = d->pathEdit()->toPlainText();
    QCOMPARE(d->windowTitle(), QStringLiteral("Save"));
    QCOMPARE(d->message()->text(), QStringLiteral("File already exists. Do you want to"));
    QVERIFY(d->renameButton()->isEnabled());
    d->toAllBox()->click();
    QVERIFY(!d->renameButton()->isEnabled());
    d->skipButton()->click();
  });
  RunAndWait(dialog);
  // One dialog covered both files: "To All" applied the skip to b as well.
  QCOMPARE(skip_all.count, 1);
  QCOMPARE(shown, folder + QStringLiteral("_quenlite_a.txt"));
  QCOMPARE(LogLines(dialog).filter(QStringLiteral("save dest. file")),
           QStringList({QStringLiteral("  save dest. file: skipped."),
                        QStringLiteral("  save dest. file: skipped.")}));
  // Neither of the old outputs is touched.
  QCOMPARE(ReadFile(folder + QStringLiteral("_quenlite_a.txt")), QByteArray("old a"));
  QCOMPARE(ReadFile(folder + QStringLiteral("_quenlite_b.txt")), QByteArray("old b"));

  // "To All" is forgotten at the next Start: both files are asked about again.
  ModalHandler<SaveDialog> overwrite([](SaveDialog* d) { d->overwriteButton()->click(); }, 2);
  RunAndWait(dialog);
  // skip_all stopped after its limit of 1, so the new dialogs all went to overwrite.
  QCOMPARE(skip_all.count, 1);
  QCOMPARE(overwrite.count, 2);
  QCOMPARE(LogLines(dialog).filter(QStringLiteral("(overwrite exist)")).size(), 2);
  QCOMPARE(ReadFile(folder + QStringLiteral("_quenlite_b.txt")), QByteArray("new b"));
}

void QuenliteAppTest::renameToExistingAnsweredNoThenYes() {
  QTemporaryDir dir;
  const QString folder = dir.path() + QLatin1Char('/');
  WriteFile(folder + QStringLiteral("a.txt"), "content");
  WriteFile(folder + QStringLiteral("_quenlite_a.txt"), "old");
  WriteFile(folder + QStringLiteral("other.txt"), "other");
  FakePrompts prompts;
  prompts.files = {folder + QStringLiteral("a.txt")};
  MainDialog dialog(prompts);
  dialog.show();
  dialog.controls().show_status->click();
  dialog.controls().source_browse->click();

  bool stayed_after_no = false;
  // Rename turns the dialog into an editable path box with a single OK button, which keeps the
  // label "Rename"'s place.
  ModalHandler<SaveDialog> rename([&](SaveDialog* d) {
    d->renameButton()->click();
    QVERIFY(d->renameMode());
    QVERIFY(!d->overwriteButton()->isVisible());
    QVERIFY(!d->skipButton()->isVisible());
    QVERIFY(!d->toAllBox()->isVisible());
    QVERIFY(!d->pathEdit()->isReadOnly());
    QCOMPARE(d->renameButton()->text(), QStringLiteral("OK"));
    QCOMPARE(d->message()->text(), QStringLiteral("Please enter new filename."));
    // The new name belongs to a file that exists, so OK asks through AskYesNo. A No leaves the
    // dialog open in rename mode and a Yes writes.
    d->pathEdit()->setPlainText(folder + QStringLiteral("other.txt"));
    prompts.yes = false;
    d->renameButton()->click();
    stayed_after_no = d->isVisible() && d->renameMode();
    prompts.yes = true;
    d->renameButton()->click();
  });
  RunAndWait(dialog);
  QCOMPARE(rename.count, 1);
  QVERIFY(stayed_after_no);
  // Both answers, No and then Yes, went through the same question.
  QCOMPARE(prompts.questions, QStringList({QStringLiteral("Save|Do you want to overwrite?"),
                                           QStringLiteral("Save|Do you want to overwrite?")}));
  QCOMPARE(LogLines(dialog).mid(LogLines(dialog).size() - 3),
           QStringList({QStringLiteral("  save dest. file: succeeded. (overwrite exist)"),
                        QStringLiteral("    written as \"%1\".").arg(folder + QStringLiteral("other.txt")),
                        QStringLiteral("1 file: 1 written, 0 failed")}));
  QCOMPARE(ReadFile(folder + QStringLiteral("other.txt")), QByteArray("content"));
  // The default output was left alone, since the text went under the new name.
  QCOMPARE(ReadFile(folder + QStringLiteral("_quenlite_a.txt")), QByteArray("old"));

  // A new name where nothing exists: written there without a question.
  ModalHandler<SaveDialog> fresh([&](SaveDialog* d) {
    d->renameButton()->click();
    d->pathEdit()->setPlainText(folder + QString::fromUtf8("新しい.txt"));
    // The new name does not exist, so OK writes at once without asking.
    QTest::keyClick(d->pathEdit(), Qt::Key_Return);  // Enter presses OK
  });
  RunAndWait(dialog);
  QCOMPARE(fresh.count, 1);
  // Still two questions: this rename asked nothing.
  QCOMPARE(prompts.questions.size(), 2);
  QCOMPARE(LogLines(dialog).mid(LogLines(dialog).size() - 3, 2),
           QStringList({QStringLiteral("  save dest. file: succeeded. (renamed)"),
                        QStringLiteral("    written as \"%1\".").arg(folder + QString::fromUtf8("新しい.txt"))}));
  QCOMPARE(ReadFile(folder + QString::fromUtf8("新しい.txt")), QByteArray("content"));
}

// Accepting the offer shows the Status window with the lines of the batch that failed.
void QuenliteAppTest::failuresOfAHiddenLogOfferTheStatusWindow() {
  QTemporaryDir dir;
  const QString folder = dir.path() + QLatin1Char('/');
  WriteFile(folder + QStringLiteral("a.txt"), "a");
  FakePrompts prompts;
  // gone.txt is never created, so loading it fails.
  prompts.files = {folder + QStringLiteral("a.txt"), folder + QStringLiteral("gone.txt")};
  // A Yes accepts the offer to show the window.
  prompts.yes = true;
  MainDialog dialog(prompts);
  dialog.show();
  dialog.controls().source_browse->click();
  RunAndWait(dialog);
  QCOMPARE(prompts.questions.size(), 1);
  QVERIFY(dialog.statusWindow()->isVisible());
  QVERIFY(dialog.controls().show_status->isChecked());
  const QStringList lines = LogLines(dialog);
  // Eleven lines: 7 for the written a.txt, 3 for the failed gone.txt (heading, load step, reason),
  // and the summary.
  QCOMPARE(lines.size(), 11);
  QCOMPARE(lines.first(), QStringLiteral("prcoessing \"%1\".").arg(folder + QStringLiteral("a.txt")));
  QCOMPARE(lines.mid(7),
           QStringList({QStringLiteral("prcoessing \"%1\".").arg(folder + QStringLiteral("gone.txt")),
                        QStringLiteral("  load file: failed."),
                        QStringLiteral("    No such file or directory"),
                        QStringLiteral("2 files: 1 written, 1 failed")}));

  // A batch without failures ends without a message box.
  QFile::remove(folder + QStringLiteral("_quenlite_a.txt"));
  prompts.files = {folder + QStringLiteral("a.txt")};
  // This click switches the window off again, since accepting the offer had switched it on.
  dialog.controls().show_status->click();
  dialog.controls().source_browse->click();
  RunAndWait(dialog);
  // The count is unchanged: a batch in which every file was written asks nothing.
  QCOMPARE(prompts.questions.size(), 1);
}

// On a 1366 x 768 screen the whole dialog, Start included, must fit above the task bar.
void QuenliteAppTest::mainDialogFitsALaptopScreen() {
  FakePrompts prompts;
  MainDialog dialog(prompts);
  dialog.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  // A 700-pixel frame leaves room for the task bar on a 768-pixel screen; the height is printed on
  // failure.
  QVERIFY2(dialog.frameGeometry().height() <= 700,
           qPrintable(QString::number(dialog.frameGeometry().height())));
  // The Start button's top left, mapped into the dialog's coordinates, plus its height must not
  // pass the bottom of the dialog.
  const QPoint start = dialog.controls().start->mapTo(&dialog, QPoint(0, 0));
  QVERIFY(start.y() + dialog.controls().start->height() <= dialog.height());
}

// The converter's dialogs open again exactly where they were last closed.
void QuenliteAppTest::dialogsReopenWhereTheyWereClosed() {
  FakePrompts prompts;
  MainDialog dialog(prompts);
  dialog.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  QList<QPoint> advanced_at;
  ModalHandler<AdvancedOptionsDialog> advanced(
      [&](AdvancedOptionsDialog* d) {
        advanced_at << d->frameGeometry().topLeft();
        d->reject();
      },
      3);
  // Three openings, each rejected at once; the second and third must match where the first was
  // shown.
  for (int i = 0; i < 3; ++i) dialog.controls().more->clicked();
  QList<QPoint> encoding_at;
  ModalHandler<SelectEncodingDialog> encoding(
      [&](SelectEncodingDialog* d) {
        encoding_at << d->frameGeometry().topLeft();
        d->button(QStringLiteral("OK"))->click();
      },
      3);
  for (int i = 0; i < 3; ++i) dialog.controls().source_encoding_button->click();
  QCOMPARE(advanced_at.size(), 3);
  QCOMPARE(encoding_at.size(), 3);
  QCOMPARE(advanced_at[2], advanced_at[0]);
  QCOMPARE(advanced_at[1], advanced_at[0]);
  QCOMPARE(encoding_at[2], encoding_at[0]);
  QCOMPARE(encoding_at[1], encoding_at[0]);
}

void QuenliteAppTest::saveDialogOnlyClosesThroughItsButtons() {
  QWidget owner;
  owner.setGeometry(100, 100, 800, 600);
  FakePrompts prompts;
  common::RememberedPlace place;
  // The dialog starts in its asking state for the given path.
  SaveDialog d(&owner, QStringLiteral("/tmp/x.txt"), place, prompts);
  QPoint closed_at;
  // There is no close box, and the path is read-only until Rename.
  QVERIFY(!(d.windowFlags() & Qt::WindowCloseButtonHint));
  QVERIFY(d.pathEdit()->isReadOnly());
  QVERIFY(d.overwriteButton()->isDefault());
  // Runs inside exec(): Escape and close() are ignored, and Skip is what ends the dialog.
  QTimer::singleShot(0, [&] {
    QTest::keyClick(&d, Qt::Key_Escape);
    d.close();
    QVERIFY(d.isVisible());
    d.move(12, 34);
    closed_at = d.geometry().topLeft();
    d.skipButton()->click();
  });
  // Skip ends the dialog as Accepted; the choice is read from answer().
  QCOMPARE(d.exec(), QDialog::Accepted);
  QCOMPARE(d.answer().choice, quenlite::SaveChoice::Skip);
  QVERIFY(!d.answer().to_all);
  QCOMPARE(QPoint(place.x, place.y), closed_at);  // where its client area was
}

void QuenliteAppTest::statusWindowLayoutAndFollowing() {
  FakePrompts prompts;
  MainDialog dialog(prompts);
  dialog.show();
  quenlite::app::StatusWindow* status = dialog.statusWindow();

  // Minimising with the setting off leaves the Status window alone.
  dialog.showMinimized();
  QVERIFY(!status->isVisible());
  dialog.showNormal();

  dialog.controls().show_status->click();
  QVERIFY(status->isVisible());
  // The Status window has no close box; it is shown and hidden only through the setting.
  QVERIFY(!(status->windowFlags() & Qt::WindowCloseButtonHint));
  status->resize(400, 250);
  // QTRY_COMPARE retries until the layout catches up with the resize; the list keeps a 5-pixel
  // margin on every side.
  QTRY_COMPARE(status->list()->geometry(), status->rect().adjusted(5, 5, -5, -5));
  status->resize(300, 180);
  QTRY_COMPARE(status->list()->geometry(), status->rect().adjusted(5, 5, -5, -5));

  // The Status window follows the main dialog when it is minimised and when it is restored.
  dialog.showMinimized();
  QVERIFY(status->isMinimized());
  dialog.showNormal();
  QVERIFY(!status->isMinimized());
  QVERIFY(status->isVisible());

  // Closing the Status window itself does nothing; switching the setting off hides it.
  status->close();
  QVERIFY(status->isVisible());
  dialog.controls().show_status->click();
  QVERIFY(!status->isVisible());
}

void QuenliteAppTest::linksOpenPages() {
  FakePrompts prompts;
  MainDialog dialog(prompts);
  const auto& c = dialog.controls();
  QCOMPARE(c.version->text(), QStringLiteral("Quenlite 0.43"));
  QCOMPARE(c.manual->text(), QStringLiteral("Online Manual"));
  // All three links are drawn in the same blue.
  for (const common::qt::LinkLabel* link : {c.version, c.manual, c.more})
    QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 192));
  QCOMPARE(c.banner->cursor().shape(), Qt::PointingHandCursor);
  // The banner opens the home page URL, and the manual link opens a local quenlite.html, which
  // must exist on disk.
  QTest::mouseClick(c.banner, Qt::LeftButton);
  QTest::mouseClick(c.manual, Qt::LeftButton);
  QCOMPARE(prompts.opened.size(), 2);
  QCOMPARE(prompts.opened[0], quenlite::app::HomePageUrl());
  QVERIFY(prompts.opened[1].isLocalFile());
  QVERIFY(prompts.opened[1].toLocalFile().endsWith(QStringLiteral("quenlite.html")));
  QVERIFY(QFileInfo::exists(prompts.opened[1].toLocalFile()));
}

// QTEST_MAIN creates the application object and runs every test slot; the moc include is needed
// because a Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(QuenliteAppTest)
#include "quenlite_app_test.moc"
