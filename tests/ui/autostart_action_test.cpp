/*
 * Runs the menu action that switches a program's start at login on and off, against real entry
 * files in a temporary folder. Triggering the action creates or removes the file, and opening its
 * menu sets the check mark from the file again, so the file decides and not the action. The tests
 * also cover the item's place in the tray menu and the path where writing fails. Paths come from
 * Config(), which is keyed by test name, so an entry left by one test is not seen by the next.
 */
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include "ui/main_window/autostart_action.h"
#include "ui/main_window/tray_icon.h"

namespace velmora {

class AutostartActionTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QVERIFY(folder_.isValid()); }

  void TheChoiceWritesTheEntryAndFollowsTheFile() {
    const AutostartEntry entry("velmora-remote", "", Config());
    AutostartAction action(entry, nullptr);
    QMenu panelMenu;
    action.AddTo(&panelMenu);
    QCOMPARE(action.text(), QStringLiteral("ログイン時に起動"));
    QVERIFY(action.isCheckable());
    QVERIFY(!action.isChecked());

    action.trigger();
    QVERIFY(action.isChecked());
    QVERIFY(entry.Exists());

    // Removed or made by someone else: the menu shows the file's state when it opens.
    QVERIFY(QFile::remove(QString::fromStdString(entry.Path())));
    // The menu is never really opened; emitting its signal by hand is enough to make the action
    // look at the file again.
    emit panelMenu.aboutToShow();
    QVERIFY(!action.isChecked());
    entry.Create();
    emit panelMenu.aboutToShow();
    QVERIFY(action.isChecked());

    action.trigger();
    QVERIFY(!action.isChecked());
    QVERIFY(!entry.Exists());
  }

  void ComesBeforeExitInTheTrayMenu() {
    TrayIcon tray;
    AutostartAction action(AutostartEntry("velmora-remote", "", Config()), nullptr);
    action.AddTo(tray.Menu(), tray.ExitAction());
    QStringList items;
    // The actions are read in menu order, so the comparison fails if the item is added after the
    // exit item as well as if it is missing.
    for (const QAction* item : tray.Menu()->actions())
      items << item->text();
    QCOMPARE(items, (QStringList{QStringLiteral("メインフォームを表示(&M)..."),
                                 QStringLiteral("バージョン情報(&V)..."),
                                 QStringLiteral("ログイン時に起動"), QStringLiteral("終了(&X)")}));
  }

  void AnEntryThatCannotBeWrittenIsReportedAndStaysOff() {
    // An ordinary file now stands where the config folder would be, so nothing can be created
    // below that path and the write has to fail.
    QFile blocker(QString::fromStdString(Config()));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AutostartAction action(AutostartEntry("velmora-remote", "", Config()), nullptr);
    QStringList errors;
    action.SetErrorDisplay([&errors](const QString& message) { errors << message; });
    action.trigger();
    QVERIFY(!action.isChecked());
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].contains(QStringLiteral("velmora-remote.desktop")), qPrintable(errors[0]));
  }

 private:
  // A folder of its own for each test.
  std::string Config() const {
    // Makes the folder named after the running test but not "config" inside it, which leaves that
    // name free for a test that wants to put a file there.
    const QString test = QString::fromLatin1(QTest::currentTestFunction());
    QDir().mkpath(folder_.filePath(test));
    return folder_.filePath(test + QStringLiteral("/config")).toStdString();
  }

  QTemporaryDir folder_;
};

}  // namespace velmora

QTEST_MAIN(velmora::AutostartActionTest)
#include "autostart_action_test.moc"
