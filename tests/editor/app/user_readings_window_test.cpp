// The window learns every reading the user sets by hand into the user's reading list and reads
// with it: Notate and Auto Hint put the learned reading first, in the next document too.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "editor/app/app_settings.h"
#include "editor/app/candidates.h"
#include "editor/app/qt_text.h"
#include "editor/app/user_readings_dialog.h"
#include "editor/core/document.h"
#include "editor/core/user_readings.h"
#include "fakes.h"
#include "main_window_fixture.h"

using namespace orvi;
using namespace orvi::testing;

namespace {

QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Gives [a, b) the reading through the Pronunce dialog of Ctrl+P, over an entry without one.
void SetByHand(MainWindow& window, FakePrompter& prompter, int a, int b, const QString& kana) {
  if (!window.ruby_mode()) window.Dispatch(Command::RubyMode);
  QVERIFY(window.AnnotateRange(a, b, u""));
  window.text_window()->SetSelection(a, b);
  prompter.dialog_scripts = {AcceptAs(kana)};
  window.Dispatch(Command::PronounceAnnotation);
  QVERIFY(prompter.dialog_scripts.empty());
}

// A script for the User Readings dialog: checks or clears its learning switch.
std::function<void(QDialog&)> SwitchLearning(bool on, int* rows = nullptr) {
  return [on, rows](QDialog& d) {
    auto* dialog = qobject_cast<UserReadingsDialog*>(&d);
    QVERIFY(dialog);
    if (rows) *rows = dialog->table()->model()->rowCount();
    if (dialog->learn_box()->isChecked() != on) dialog->learn_box()->click();
    dialog->accept();
  };
}

}  // namespace

class UserReadingsWindowTest : public MainWindowFixture<> {
  Q_OBJECT

 private:
  QTemporaryDir config_;
  std::unique_ptr<QTemporaryDir> data_;
  std::unique_ptr<DictionaryCandidates> dictionary_;

  // The list's file, where the window looks for it.
  QString ListPath() const { return QString::fromStdString(DefaultUserReadingsPath()); }

  // A window over the embedded dictionary with the user's list opened as at start-up.
  std::unique_ptr<MainWindow> DictionaryWindow(FakePrompter& prompter) {
    auto window = std::make_unique<MainWindow>(&prompter, dictionary_.get());
    window->show();
    window->OpenUserReadings(DefaultUserReadingsPath());
    return window;
  }

 private slots:
  void initTestCase() {
    // Neither the developer's list nor the developer's settings are ever touched.
    QVERIFY(config_.isValid());
    qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    dictionary_ = std::make_unique<DictionaryCandidates>();
    const TableStatus loaded = dictionary_->Load();
    QVERIFY2(loaded.ok, loaded.message.c_str());
  }
  void init() {
    data_ = std::make_unique<QTemporaryDir>();
    QVERIFY(data_->isValid());
    qputenv("XDG_DATA_HOME", data_->path().toUtf8());
    OpenAppSettings()->clear();
  }

  void AReadingSetByHandIsUsedInTheNextDocument() {
    {
      FakePrompter prompter;
      auto window = DictionaryWindow(prompter);
      window->LoadText(QString::fromUtf8("運命の人"));
      SetByHand(*window, prompter, 0, 2, QString::fromUtf8("さだめ"));
      QVERIFY(QString::fromUtf8(ReadBytes(ListPath()))
                  .contains(QString::fromUtf8("運命\tさだめ\t1\t") +
                            QString::fromStdString(TodayIsoDate())));
      QVERIFY(prompter.questions.isEmpty());
    }
    // The next document, in a window that read the list from its file.
    FakePrompter prompter;
    auto window = DictionaryWindow(prompter);
    window->LoadText(QString::fromUtf8("君の運命を知る"));
    // Auto Hint proposes the learned reading (the best candidate) for a run without one, and
    // still lists the dictionary's.
    window->Dispatch(Command::RubyMode);
    QVERIFY(window->AnnotateRange(2, 4, u""));
    window->text_window()->SetSelection(2, 4);
    prompter.dialog_scripts = {Cancel()};
    window->Dispatch(Command::PronounceAnnotation);
    QCOMPARE(prompter.dialogs.size(), std::size_t{1});
    QCOMPARE(prompter.dialogs[0].kana, QString::fromUtf8("さだめ"));
    QCOMPARE(prompter.dialogs[0].selected_candidate, QString::fromUtf8("さだめ"));
    QVERIFY(prompter.dialogs[0].candidates.contains(QString::fromUtf8("うんめい")));
    window->document().ClearEntries();

    window->Dispatch(Command::Notate);  // Auto
    const RubyEntry* entry = window->list().FindCovering(2);
    QVERIFY(entry);
    QCOMPARE(entry->base, std::u16string(u"運命"));
    QCOMPARE(entry->reading, std::u16string(u"さだめ"));
    // The dictionary still reads the other runs.
    QVERIFY(window->list().FindCovering(0) && window->list().FindCovering(0)->filled());
    QCOMPARE(prompter.unexpected, 0);
  }

  void ReadingsAnsweredInNotatesDialogAreLearned() {
    FakePrompter prompter;
    auto window = DictionaryWindow(prompter);
    window->LoadText(QString::fromUtf8("地球の歌"));
    window->Dispatch(Command::ModeManual);
    // Manual asks for each run: one answered, one cancelled (not learned).
    prompter.dialog_scripts = {AcceptAs(QString::fromUtf8("ほし")), Cancel()};
    window->Dispatch(Command::Notate);
    QCOMPARE(prompter.dialogs.size(), std::size_t{2});
    const UserReadings& user = window->user_readings();
    QCOMPARE(user.size(), std::size_t{1});
    QVERIFY(user.Preferred(u"地球"));
    QCOMPARE(user.Preferred(u"地球")->reading, std::u16string(u"ほし"));
    QVERIFY(QString::fromUtf8(ReadBytes(ListPath())).contains(QString::fromUtf8("地球\tほし")));
    QCOMPARE(prompter.unexpected, 0);
  }

  void AMalformedListIsReportedAndKept() {
    QVERIFY(QDir().mkpath(data_->path() + QStringLiteral("/orvi")));
    const QByteArray bytes = QByteArray("# mine\r\n") + QString::fromUtf8("運命\tさだめ\n地球\n").toUtf8();
    QVERIFY(WriteBytes(ListPath(), bytes));
    MakeWindow();
    prompter_->answers = {Prompter::Answer::Ok};
    window_->OpenUserReadings(DefaultUserReadingsPath());
    QCOMPARE(prompter_->questions.size(), 1);
    QVERIFY(prompter_->questions[0].contains(ListPath()));
    QVERIFY(prompter_->questions[0].contains(QStringLiteral("line 3")));
    // A reading set by hand now is not learned and the file stays as the user wrote it.
    window_->LoadText(QString::fromUtf8("地球の歌"));
    SetByHand(*window_, *prompter_, 0, 2, QString::fromUtf8("ほし"));
    QVERIFY(window_->user_readings().empty());
    QCOMPARE(ReadBytes(ListPath()), bytes);
    QCOMPARE(prompter_->questions.size(), 1);
    CloseWindow();
  }

  void LearningSwitchedOffRecordsNothingAndStaysOff() {
    MakeWindow();
    window_->OpenUserReadings(DefaultUserReadingsPath());
    prompter_->other_dialog_scripts = {SwitchLearning(false)};
    window_->Dispatch(Command::UserReadings);
    window_->LoadText(QString::fromUtf8("運命の人"));
    SetByHand(*window_, *prompter_, 0, 2, QString::fromUtf8("さだめ"));
    QVERIFY(window_->user_readings().empty());
    QVERIFY(!QFile::exists(ListPath()));
    CloseWindow();

    // The next session starts with learning off; switched on, it learns again, and the dialog
    // opened from the window shows what it learned.
    MakeWindow();
    window_->OpenUserReadings(DefaultUserReadingsPath());
    QVERIFY(!window_->user_readings().learning());
    prompter_->other_dialog_scripts = {SwitchLearning(true)};
    window_->Dispatch(Command::UserReadings);
    QVERIFY(window_->user_readings().learning());
    window_->LoadText(QString::fromUtf8("運命の人"));
    SetByHand(*window_, *prompter_, 0, 2, QString::fromUtf8("さだめ"));
    int rows = -1;
    prompter_->other_dialog_scripts = {SwitchLearning(true, &rows)};
    window_->Dispatch(Command::UserReadings);
    QCOMPARE(rows, 1);
    QVERIFY(QFile::exists(ListPath()));
    QVERIFY(prompter_->questions.isEmpty());
    CloseWindow();
  }

  void AListThatCannotBeWrittenIsReportedOnce() {
    MakeWindow();
    window_->OpenUserReadings(DefaultUserReadingsPath());
    QVERIFY(prompter_->questions.isEmpty());  // no file yet: an empty list
    // A plain file where the list's folder should be: the list cannot be written.
    QVERIFY(WriteBytes(data_->path() + QStringLiteral("/orvi"), "x"));
    window_->LoadText(QString::fromUtf8("運命の地球"));
    prompter_->answers = {Prompter::Answer::Ok};
    SetByHand(*window_, *prompter_, 0, 2, QString::fromUtf8("さだめ"));
    QCOMPARE(prompter_->questions.size(), 1);
    QVERIFY(prompter_->questions[0].contains(ListPath()));
    SetByHand(*window_, *prompter_, 3, 5, QString::fromUtf8("ほし"));
    QCOMPARE(prompter_->questions.size(), 1);
    CloseWindow();
  }
};

QTEST_MAIN(UserReadingsWindowTest)
#include "user_readings_window_test.moc"
