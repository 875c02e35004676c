#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "common/qt/dialog_place.h"
#include "common/qt/link_label.h"
#include "common/qt/manual_url.h"
#include "common/qt/picture_label.h"
#include "common/qt/version_history_dialog.h"

using common::RememberedPlace;

class CommonQtTest : public QObject {
  Q_OBJECT

 private slots:
  void placeCentresFirstThenRemembers();
  void versionHistoryOnlyOkCloses();
  void dialogsReopenWhereTheyWereClosed();
  void linkLabelColourUnderlineAndClick();
  void pictureLabelHandCursorAndClick();
  void manualFoundInOrderElseOnTheWeb();
};

void CommonQtTest::placeCentresFirstThenRemembers() {
  QWidget owner;
  owner.setGeometry(100, 100, 800, 600);
  QDialog dialog(&owner);
  dialog.resize(200, 100);
  RememberedPlace place;
  const common::Rect o = common::qt::ScreenRect(&owner);
  common::qt::PlaceDialog(place, &dialog, &owner);
  const common::Rect d = common::qt::ScreenRect(&dialog);
  QCOMPARE(d.left, (o.left + o.right) / 2 - d.width() / 2);
  QCOMPARE(d.top, (o.top + o.bottom) / 2 - d.height() / 2);
  QVERIFY(place.placed());

  // Moved by the user and remembered: the next opening goes there, not to the moved owner.
  dialog.move(10, 20);
  common::qt::RememberPlace(&dialog, place);
  owner.move(400, 300);
  QDialog again(&owner);
  again.resize(300, 150);
  common::qt::PlaceDialog(place, &again, &owner);
  QCOMPARE(again.pos(), QPoint(10, 20));
}

void CommonQtTest::versionHistoryOnlyOkCloses() {
  QWidget owner;
  owner.setGeometry(100, 100, 800, 600);
  owner.show();
  RememberedPlace place;
  const QString history = QStringLiteral("Tool 0.43  -  2006.01.01\r\n* fixes\r\n");
  common::qt::VersionHistoryDialog dialog(&owner, history, place);
  bool closed_early = false;
  QPoint at_ok;
  QPoint client_at_ok;
  QTimer::singleShot(0, [&] {
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.text()->isReadOnly());
    QCOMPARE(dialog.text()->toPlainText(), QStringLiteral("Tool 0.43  -  2006.01.01\n* fixes\n"));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    dialog.close();
    closed_early = !dialog.isVisible();
    dialog.move(33, 44);
    at_ok = dialog.pos();
    client_at_ok = dialog.geometry().topLeft();
    dialog.okButton()->click();
  });
  QCOMPARE(dialog.exec(), QDialog::Accepted);
  QVERIFY(!(closed_early));
  QCOMPARE(place.x, client_at_ok.x());  // the client area's place
  QCOMPARE(place.y, client_at_ok.y());

  // The next showing opens where OK was pressed.
  common::qt::VersionHistoryDialog second(&owner, history, place);
  QPoint opened_at;
  QTimer::singleShot(0, [&] {
    opened_at = second.pos();
    second.okButton()->click();
  });
  second.exec();
  QCOMPARE(opened_at, at_ok);
}

// Framed dialogs, placed while they are shown (as the converter's dialogs and Version History
// are) or while they are built (as the editor's Pronunce dialog is), open again and again
// exactly where they were closed.
void CommonQtTest::dialogsReopenWhereTheyWereClosed() {
  QWidget owner;
  owner.setGeometry(100, 100, 800, 600);
  owner.show();
  QVERIFY(QTest::qWaitForWindowExposed(&owner));
  const QString history = QStringLiteral("Tool 0.43  -  2006.01.01\r\n* fixes\r\n");
  RememberedPlace shown_place;
  RememberedPlace built_place;
  QList<QPoint> shown_at;
  QList<QPoint> built_at;
  QPoint shown_client_at;
  for (int i = 0; i < 3; ++i) {
    common::qt::VersionHistoryDialog shown(&owner, history, shown_place);
    QTimer::singleShot(0, [&] {
      QVERIFY(QTest::qWaitForWindowExposed(&shown));
      shown_at << shown.frameGeometry().topLeft();
      shown_client_at = shown.geometry().topLeft();
      shown.okButton()->click();
    });
    shown.exec();

    QDialog built(&owner);
    built.resize(200, 100);
    common::qt::PlaceDialog(built_place, &built, &owner);
    QTimer::singleShot(0, [&] {
      QVERIFY(QTest::qWaitForWindowExposed(&built));
      built_at << built.frameGeometry().topLeft();
      common::qt::RememberPlace(&built, built_place);
      built.accept();
    });
    built.exec();
  }
  QCOMPARE(shown_at.size(), 3);
  QCOMPARE(built_at.size(), 3);
  // Framed: the frame's corner is not the client area's, which is what made them drift.
  // What is remembered is the client area's corner, which is also what placing sets: the
  // frame's corner differs from it and is known only once the window manager has framed the
  // window, so mixing the two moved a dialog by its frame at every opening.
  QCOMPARE(QPoint(shown_place.x, shown_place.y), shown_client_at);
  QVERIFY(shown_at[0] != shown_client_at);
  QCOMPARE(shown_at[1], shown_at[0]);
  QCOMPARE(shown_at[2], shown_at[0]);
  QCOMPARE(built_at[1], built_at[0]);
  QCOMPARE(built_at[2], built_at[0]);
}

void CommonQtTest::linkLabelColourUnderlineAndClick() {
  QWidget window;
  auto* link = new common::qt::LinkLabel(QStringLiteral("more ..."), &window);
  link->setGeometry(10, 10, 80, 20);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 192));
  QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
  QVERIFY(!(link->underlined()));
  QEnterEvent enter(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
  QApplication::sendEvent(link, &enter);
  QVERIFY(link->underlined());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(link, &leave);
  QVERIFY(!(link->underlined()));

  QSignalSpy spy(link, &common::qt::LinkLabel::clicked);
  QTest::mouseClick(link, Qt::LeftButton);
  QCOMPARE(spy.count(), 1);
  QTest::mouseClick(link, Qt::RightButton);
  QCOMPARE(spy.count(), 1);
}

void CommonQtTest::pictureLabelHandCursorAndClick() {
  common::qt::PictureLabel picture;
  picture.resize(100, 40);
  picture.show();
  QCOMPARE(picture.cursor().shape(), Qt::PointingHandCursor);
  QSignalSpy spy(&picture, &common::qt::PictureLabel::clicked);
  QTest::mouseClick(&picture, Qt::LeftButton);
  QCOMPARE(spy.count(), 1);

  QLabel plain;
  common::qt::InstallPictureCursor(&plain);
  QCOMPARE(plain.cursor().shape(), Qt::PointingHandCursor);
}

namespace {

bool WriteFile(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write("<html></html>") > 0;
}

}  // namespace

// Installed beside the program first, then a manual folder beside it, then the source tree's
// copy; the web copy when none is there.
void CommonQtTest::manualFoundInOrderElseOnTheWeb() {
  const QString program = QStringLiteral("manual-lookup-test");
  const QString home = QStringLiteral("https://example.org/");
  const QUrl web(QStringLiteral("https://example.org/manual/manual-lookup-test.html"));
  const QString app_dir = QCoreApplication::applicationDirPath();
  const QString beside = app_dir + QStringLiteral("/manual/manual-lookup-test.html");
  const QString share_dir = app_dir + QStringLiteral("/../share/manual-lookup-test");
  const QString installed = share_dir + QStringLiteral("/manual/manual-lookup-test.html");
  QTemporaryDir source;
  QVERIFY(source.isValid());
  const QString source_copy = source.filePath(QStringLiteral("copy.html"));
  const auto local = [](const QString& path) {
    return QUrl::fromLocalFile(QFileInfo(path).canonicalFilePath());
  };

  QCOMPARE(common::qt::FindManual(program, QString(), home), web);
  QCOMPARE(common::qt::FindManual(program, source_copy, home), web);  // not there yet
  QVERIFY(WriteFile(source_copy));
  QCOMPARE(common::qt::FindManual(program, source_copy, home), local(source_copy));
  QVERIFY(WriteFile(beside));
  QVERIFY(WriteFile(installed));
  const QUrl want_installed = local(installed);
  const QUrl want_beside = local(beside);
  const QUrl found_installed = common::qt::FindManual(program, source_copy, home);
  QFile::remove(installed);
  const QUrl found_beside = common::qt::FindManual(program, source_copy, home);
  QFile::remove(beside);
  QDir(app_dir).rmdir(QStringLiteral("manual"));
  QDir(share_dir).removeRecursively();
  QDir(app_dir).rmdir(QStringLiteral("../share"));
  QCOMPARE(found_installed, want_installed);
  QCOMPARE(found_beside, want_beside);
}

QTEST_MAIN(CommonQtTest)
#include "common_qt_test.moc"
