// The User Readings dialog over a list bound to a file in a temporary folder, driven offscreen.
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "editor/app/qt_text.h"
#include "editor/app/user_readings_dialog.h"
#include "editor/core/user_readings.h"

using namespace orvi;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray FileBytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

// The Kanji of every row as the table shows them, top to bottom.
QStringList ShownKanji(const UserReadingsDialog& d) {
  QStringList out;
  // Reads through the dialog's proxy model, so the order and the rows reflect the current sort and
  // search, not the list's own order.
  const QSortFilterProxyModel* m = d.view_model();
  for (int r = 0; r < m->rowCount(); ++r) {
    out << m->index(r, UserReadingsDialog::kKanji).data().toString();
  }
  return out;
}

}  // namespace

class UserReadingsDialogTest : public QObject {
  Q_OBJECT

 private:
  // A member, so the folder and the list file in it outlive each test; init() therefore removes
  // the file before reopening.
  QTemporaryDir dir_;
  QString path_;
  // Recreated by init() so every test starts from the same three pairs.
  std::unique_ptr<UserReadings> list_;

  // Index of the shown row whose Kanji is `kanji`, in column `column`.
  QModelIndex Cell(const UserReadingsDialog& d, const QString& kanji, int column) {
    // Returns the first shown row with that Kanji, or an invalid index when the search or a
    // deletion hides it.
    const QSortFilterProxyModel* m = d.view_model();
    for (int r = 0; r < m->rowCount(); ++r) {
      if (m->index(r, UserReadingsDialog::kKanji).data().toString() == kanji) {
        return m->index(r, column);
      }
    }
    return {};
  }

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    path_ = dir_.filePath(QStringLiteral("orvi/user-readings.tsv"));
    // Without this, the file written by an earlier test would make Open() report something other
    // than Missing.
    QFile::remove(path_);
    list_ = std::make_unique<UserReadings>();
    QCOMPARE(list_->Open(path_.toStdString()).kind, UserReadingsStatus::Kind::Missing);
    QVERIFY(list_->Record(u"運命", u"さだめ", "2026-02-01"));
    QVERIFY(list_->Record(u"地球", u"ほし", "2026-02-03"));
    // The same pair recorded twice counts as one row with times used 2, as checked below.
    QVERIFY(list_->Record(u"地球", u"ほし", "2026-02-03"));
    QVERIFY(list_->Record(u"霧港", u"きりみなと", "2026-02-02"));
  }

  void showsSortsAndSearches() {
    UserReadingsDialog d(*list_);
    // With no sort chosen, rows appear in the order first recorded.
    QCOMPARE(ShownKanji(d), (QStringList{u"運命"_qs, u"地球"_qs, u"霧港"_qs}));
    QCOMPARE(Cell(d, u"地球"_qs, UserReadingsDialog::kTimesUsed).data().toLongLong(), 2);
    QCOMPARE(Cell(d, u"地球"_qs, UserReadingsDialog::kLastUsed).data().toString(),
             QStringLiteral("2026-02-03"));
    d.table()->sortByColumn(UserReadingsDialog::kLastUsed, Qt::DescendingOrder);
    // Last-used dates 02-03, 02-02 and 02-01 give 地球, 霧港, 運命 in descending order.
    QCOMPARE(ShownKanji(d), (QStringList{u"地球"_qs, u"霧港"_qs, u"運命"_qs}));
    d.table()->sortByColumn(UserReadingsDialog::kTimesUsed, Qt::DescendingOrder);
    QCOMPARE(ShownKanji(d).first(), u"地球"_qs);

    // The search looks in the kanji and the kana.
    d.search_field()->setText(u"港"_qs);
    QCOMPARE(ShownKanji(d), (QStringList{u"霧港"_qs}));
    d.search_field()->setText(u"ほ"_qs);
    QCOMPARE(ShownKanji(d), (QStringList{u"地球"_qs}));
    // Every date contains 2026, so an empty result shows that the date column is not searched.
    d.search_field()->setText(u"2026"_qs);  // not in the dates
    QVERIFY(ShownKanji(d).isEmpty());
    d.search_field()->clear();
    QCOMPARE(ShownKanji(d).size(), 3);
  }

  void editsAndDeletesReachTheFile() {
    UserReadingsDialog d(*list_);
    QVERIFY(d.view_model()->setData(Cell(d, u"運命"_qs, UserReadingsDialog::kKana), u"うんめい"_qs));
    QVERIFY(FileBytes(path_).contains("運命\tうんめい\t1\t2026-02-01\n"));
    QVERIFY(d.message_label()->text().isEmpty());

    // Refused edits leave the list and the file as they were and say why: an empty kana, a
    // date that is none, a count of 0, a pair that another row is already.
    QVERIFY(d.view_model()->setData(Cell(d, u"霧港"_qs, UserReadingsDialog::kKana), u"ほし"_qs));
    // Snapshot taken after the last accepted edit; every refused edit below must leave these bytes
    // unchanged.
    const QByteArray before = FileBytes(path_);
    QVERIFY(!d.view_model()->setData(Cell(d, u"霧港"_qs, UserReadingsDialog::kKanji), u"地球"_qs));
    QCOMPARE(ShownKanji(d), (QStringList{u"運命"_qs, u"地球"_qs, u"霧港"_qs}));
    QVERIFY(!d.view_model()->setData(Cell(d, u"運命"_qs, UserReadingsDialog::kKana), QString()));
    QVERIFY(!d.message_label()->text().isEmpty());
    QVERIFY(!d.view_model()->setData(Cell(d, u"運命"_qs, UserReadingsDialog::kLastUsed),
                                     u"soon"_qs));
    QVERIFY(!d.view_model()->setData(Cell(d, u"運命"_qs, UserReadingsDialog::kTimesUsed), 0));
    QCOMPARE(FileBytes(path_), before);
    QVERIFY(d.view_model()->setData(Cell(d, u"運命"_qs, UserReadingsDialog::kTimesUsed), 7));
    QCOMPARE(list_->Preferred(u"運命")->times_used, 7);

    // Delete, by the button and by the key, on the rows as sorted and searched.
    d.table()->sortByColumn(UserReadingsDialog::kKanji, Qt::AscendingOrder);
    d.search_field()->setText(u"港"_qs);
    // With 霧港 the only row left by the search, view row 0 is 霧港, so the deletion has to map from
    // the view back to the list.
    d.table()->selectRow(0);
    d.delete_button()->click();
    d.search_field()->clear();
    QCOMPARE(ShownKanji(d).size(), 2);
    QVERIFY(!ShownKanji(d).contains(u"霧港"_qs));
    // Only the row of the index is used here, whatever column 0 holds.
    d.table()->selectRow(Cell(d, u"地球"_qs, 0).row());
    QTest::keyClick(d.table(), Qt::Key_Delete);
    QCOMPARE(ShownKanji(d), (QStringList{u"運命"_qs}));
    // A fresh list read from disk shows that both deletions and the kana edit were written.
    UserReadings reread;
    QCOMPARE(reread.Open(path_.toStdString()).kind, UserReadingsStatus::Kind::Ok);
    QCOMPARE(reread.size(), std::size_t{1});
    QCOMPARE(reread.entry(0).reading, std::u16string(u"うんめい"));

    // A file that cannot be written: the edit stays in the table and the message says why.
    QVERIFY(QFile::setPermissions(path_, QFileDevice::ReadOwner));
    // The edit is still accepted and kept in the table, while the file keeps the old kana.
    QVERIFY(d.view_model()->setData(Cell(d, u"運命"_qs, UserReadingsDialog::kKana), u"さだめ"_qs));
    QCOMPARE(Cell(d, u"運命"_qs, UserReadingsDialog::kKana).data().toString(), u"さだめ"_qs);
    QVERIFY(d.message_label()->text().contains(QStringLiteral("Permission denied")));
    QVERIFY(FileBytes(path_).contains("うんめい"));
    // Restores write access so the temporary folder can be cleaned up.
    QVERIFY(QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  }

  void exportThenImportMerges() {
    const QString exported = dir_.filePath(QStringLiteral("exported.tsv"));
    {
      UserReadingsDialog d(*list_);
      // Gives a path only for saving, so only Export receives a file; the braces destroy this
      // dialog before the second one opens.
      d.set_file_chooser([&](bool save) { return save ? exported : QString(); });
      for (QPushButton* b : d.findChildren<QPushButton*>()) {
        if (b->text() == QStringLiteral("Export...")) b->click();
      }
      QVERIFY(d.message_label()->text().contains(QStringLiteral("Exported 3")));
    }
    // A second user's list takes the file in: pairs it knows add their counts.
    UserReadings other;
    // 地球 starts here with count 1 and date 01-01; the import adds the exported 2 for a total of 3
    // and keeps the later date, 02-03.
    other.Record(u"地球", u"ほし", "2026-01-01");
    other.Record(u"本気", u"まじ", "2026-01-01");
    UserReadingsDialog d(other);
    d.set_file_chooser([&](bool save) { return save ? QString() : exported; });
    for (QPushButton* b : d.findChildren<QPushButton*>()) {
      if (b->text() == QStringLiteral("Import...")) b->click();
    }
    // Pairs the list already held come first, followed by the imported ones.
    QCOMPARE(ShownKanji(d), (QStringList{u"地球"_qs, u"本気"_qs, u"運命"_qs, u"霧港"_qs}));
    QCOMPARE(other.Preferred(u"地球")->times_used, 3);
    QCOMPARE(other.Preferred(u"地球")->last_used, std::string("2026-02-03"));

    // A file that does not parse is named and nothing is merged.
    const QString bad = dir_.filePath(QStringLiteral("bad.tsv"));
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("星\tほし\n星 ほし\n");
    f.close();
    QVERIFY(!d.ImportFrom(bad));
    QVERIFY(d.message_label()->text().contains(bad + QStringLiteral(": line 2")));
    // Still the four rows from the successful import, so nothing from the bad file was merged.
    QCOMPARE(other.size(), std::size_t{4});
    // The folder does not exist, so the export cannot create its file.
    QVERIFY(!d.ExportTo(dir_.filePath(QStringLiteral("no/such/folder.tsv"))));
    QVERIFY(d.message_label()->text().contains(QStringLiteral("cannot write")));
  }

  void learningSwitch() {
    UserReadingsDialog d(*list_);
    QSignalSpy spy(&d, &UserReadingsDialog::learningChanged);
    QVERIFY(d.learn_box()->isChecked());
    d.learn_box()->click();
    QVERIFY(!list_->learning());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), false);
    // While learning is off, Record refuses and returns false.
    QVERIFY(!list_->Record(u"本気", u"まじ", "2026-02-04"));
    d.learn_box()->click();
    QVERIFY(list_->learning());
  }

  void brokenFileIsNamedAndLearningIsOff() {
    const QString bad = dir_.filePath(QStringLiteral("broken.tsv"));
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("運命\tさだめ\t-1\n");
    f.close();
    UserReadings broken;
    QCOMPARE(broken.Open(bad.toStdString()).kind, UserReadingsStatus::Kind::Malformed);
    UserReadingsDialog d(broken);
    QVERIFY(!d.learn_box()->isChecked());
    QVERIFY(!d.learn_box()->isEnabled());
    QVERIFY(!d.delete_button()->isEnabled());
    QVERIFY(d.message_label()->text().contains(bad + QStringLiteral(": line 1")));
    // Opening the list and showing the dialog leave the broken file byte for byte as it was.
    QCOMPARE(FileBytes(bad), QByteArray("運命\tさだめ\t-1\n"));
  }
};

QTEST_MAIN(UserReadingsDialogTest)
#include "user_readings_dialog_test.moc"
