/*
 * Checks three windows: the about box, the closing window and the access options dialog, by their
 * look, their handling of mouse and keys, and the signals they raise. Helpers send raw mouse
 * events and find labels or message boxes among a window's children. The access options dialog
 * does not connect by itself: it asks through a signal, and the test plays the other side by
 * calling ConnectionTestFinished. Windows are shown and exposed before pixels, positions or keys
 * are tested.
 */
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <string>
#include <vector>

#include "ui/dialogs/access_options_dialog.h"
#include "ui/widgets/animation_box.h"
#include "ui/widgets/marquee_bar.h"
#include "ui/windows/about_box.h"
#include "ui/windows/closing_window.h"

namespace velmora {

namespace {

// `buttons` is the state after the event: the left button while it is held, none at the release.
// sendEvent delivers at once, so the effect can be checked as soon as this returns.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
  const QPointF global = widget->mapToGlobal(QPointF(local));
  QMouseEvent event(type, QPointF(local), global, Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

// Presses the left button at `from` on `widget` and drags the pointer by `by`.
void Drag(QWidget* widget, QPoint from, QPoint by) {
  SendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
  // The widget moves under the pointer; the pointer's screen position is what counts.
  const QPoint target = widget->mapToGlobal(from) + by;
  SendMouse(widget, QEvent::MouseMove, widget->mapFromGlobal(target), Qt::LeftButton);
  // The local position is worked out anew, because a window that followed the move has shifted
  // under the pointer. A press at (150, 30) dragged by (40, 25) moves at local (190, 55), and the
  // release is at local (150, 30) again.
  SendMouse(widget, QEvent::MouseButtonRelease, widget->mapFromGlobal(target), Qt::NoButton);
}

QLabel* LabelWithText(QWidget* parent, const QString& text) {
  for (QLabel* label : parent->findChildren<QLabel*>()) {
    // The whole text has to match; null means that no label has it.
    if (label->text() == text) {
      return label;
    }
  }
  return nullptr;
}

QMessageBox* ShownMessage(QWidget* parent) {
  // Closed boxes may remain children for a while, so only a visible one counts.
  for (QMessageBox* box : parent->findChildren<QMessageBox*>()) {
    if (box->isVisible()) {
      return box;
    }
  }
  return nullptr;
}

}  // namespace

class DialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void AboutBoxShowsItsVersionAndCloses() {
    AboutBox about;
    QCOMPARE(about.size(), QSize(320, 240));
    QVERIFY(about.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(about.isModal());
    QCOMPARE(about.VersionLabel()->text(), QStringLiteral("Version 1.00α"));
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    const QImage image = about.grab().toImage();
    // The two pixels lie in the top left corner and on the right edge of the 320 pixel wide box,
    // so both sides of the frame are covered.
    QCOMPARE(image.pixelColor(0, 0), QColor(192, 192, 192));
    QCOMPARE(image.pixelColor(319, 120), QColor(192, 192, 192));
    // OK at the bottom left, the version text ending near the bottom right.
    QVERIFY(about.OkButton()->geometry().left() < 40);
    QVERIFY(about.OkButton()->geometry().bottom() > 200);
    QVERIFY(about.VersionLabel()->geometry().right() > 280);
    QTest::mouseClick(about.OkButton(), Qt::LeftButton);
    QVERIFY(!about.isVisible());
    QCOMPARE(about.result(), int(QDialog::Accepted));
  }

  void AboutBoxDragsFromAnywhereButTextAndButton() {
    AboutBox about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    const QPoint start = about.pos();
    // The press is on bare background, so the box follows the pointer by the full distance.
    Drag(&about, QPoint(150, 30), QPoint(40, 25));
    QCOMPARE(about.pos(), start + QPoint(40, 25));
    const QPoint onText = about.VersionLabel()->geometry().center();
    Drag(&about, onText, QPoint(40, 25));
    // The same place as after the first drag; had the text started a drag too, the box would be at
    // start + (80, 50).
    QCOMPARE(about.pos(), start + QPoint(40, 25));
  }

  void ClosingWindowAnimatesAndOffersForceClose() {
    ClosingWindow closing;
    QVERIFY(closing.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(closing.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(closing.size(), QSize(164, 207));
    QVERIFY(!closing.Animate1()->IsPlaying());
    QWidget owner;
    // The owner is never shown. Its geometry is set by hand so that there is a known centre to
    // place the closing window on.
    owner.setGeometry(100, 100, 642, 548);
    closing.ShowCentredOn(&owner);
    QVERIFY(QTest::qWaitForWindowExposed(&closing));
    QCOMPARE(closing.frameGeometry().center(), owner.frameGeometry().center());
    QVERIFY(closing.Animate1()->IsPlaying());
    QVERIFY(closing.Marquee()->IsRunning());
    QCOMPARE(closing.Animate1()->Clip().Name, QStringLiteral("CLOSING"));
    QVERIFY(LabelWithText(&closing, QStringLiteral("Closing now, Please wait.")) != nullptr);
    const QImage image = closing.grab().toImage();
    // The first two pixels belong to the border and the one at (4, 4) to the inside, so on the
    // left the border is at least 2 and at most 4 pixels wide.
    QCOMPARE(image.pixelColor(0, 0), QColor(168, 84, 21));
    QCOMPARE(image.pixelColor(1, 100), QColor(168, 84, 21));
    QCOMPARE(image.pixelColor(4, 4), QColor(236, 161, 106));

    QSignalSpy forceClose(&closing, &ClosingWindow::ForceCloseRequested);
    QTest::keyClick(&closing, Qt::Key_Escape);
    QVERIFY(closing.isVisible());  // only the end of shut-down closes it
    QCOMPARE(closing.ForceCloseButton()->text(), QStringLiteral("Force Close"));
    // The button only raises the signal; what a forced close means is left to whoever listens.
    QTest::mouseClick(closing.ForceCloseButton(), Qt::LeftButton);
    QCOMPARE(forceClose.size(), 1);
  }

  void AccessOptionsNameTheirEditsByTheirLabels() {
    AccessOptionsDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("アクセスオプション"));
    dialog.SetAddress("http://127.0.0.1:8969/nobody/");
    dialog.SetCredentials("user", "secret");
    QCOMPARE(dialog.AddressEdit()->text(), QStringLiteral("http://127.0.0.1:8969/nobody/"));
    QVERIFY(dialog.AddressEdit()->isReadOnly());
    QCOMPARE(dialog.PasswordEdit()->echoMode(), QLineEdit::Password);
    QCOMPARE(dialog.AccessPassword(), std::string("secret"));
    // The buddy link ties a label to its edit, and Qt takes the edit's accessible name from that
    // label, which the two checks below confirm for screen readers.
    QCOMPARE(LabelWithText(&dialog, QStringLiteral("ユーザ名"))->buddy(), dialog.UserEdit());
    QCOMPARE(LabelWithText(&dialog, QStringLiteral("パスワード"))->buddy(), dialog.PasswordEdit());
    QCOMPARE(QAccessible::queryAccessibleInterface(dialog.UserEdit())->text(QAccessible::Name),
             QStringLiteral("ユーザ名"));
    QCOMPARE(QAccessible::queryAccessibleInterface(dialog.PasswordEdit())->text(QAccessible::Name),
             QStringLiteral("パスワード"));
    QVERIFY(LabelWithText(&dialog, QStringLiteral("* 認証タイプは自動的に判別し、追従します。")));
    QVERIFY(dialog.findChildren<QPushButton*>().size() == 2);  // "接続テスト" and OK, no cancel
  }

  void AccessOptionsRefuseWhatCodePage932CannotHold() {
    AccessOptionsDialog dialog;
    dialog.SetCredentials("user", "");
    // Created after SetCredentials, so it counts what is typed and not the values put in by code.
    QSignalSpy edited(&dialog, &AccessOptionsDialog::CredentialsEdited);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QLineEdit* user = dialog.UserEdit();
    user->setFocus();
    // Puts the cursor behind the text without selecting it, so the typed characters are added and
    // do not replace the name.
    user->end(false);
    // The emoji has no key of its own and is sent as the text of an unknown key. Code page 932
    // cannot hold it, so the edit keeps its text, the refusal is shown and no edit is signalled.
    QTest::sendKeyEvent(QTest::Click, user, Qt::Key_unknown, QStringLiteral("\U0001F600"),
                        Qt::NoModifier);
    QCOMPARE(user->text(), QStringLiteral("user"));
    QVERIFY(dialog.RefusalLabel()->isVisible());
    QVERIFY(!dialog.RefusalLabel()->text().isEmpty());
    QCOMPARE(edited.size(), 0);

    // Two characters in one key event give one signal. Both exist in code page 932, so the refusal
    // disappears and their bytes, 82 a0 and 81 60, follow "user" in the stored name.
    QTest::sendKeyEvent(QTest::Click, user, Qt::Key_unknown, QStringLiteral("あ\u301C"),
                        Qt::NoModifier);
    QVERIFY(!dialog.RefusalLabel()->isVisible());
    QCOMPARE(edited.size(), 1);
    QCOMPARE(dialog.AccessID(), std::string("user\x82\xa0\x81\x60"));
  }

  void ConnectionTestAsksAndReportsInTurn() {
    AccessOptionsDialog dialog;
    dialog.SetAddress("http://127.0.0.1:8969/nobody/");
    std::vector<std::string> requested;
    // Collects the requested addresses; no connection is made, and the dialog waits until the test
    // reports an outcome.
    connect(&dialog, &AccessOptionsDialog::ConnectionTestRequested, &dialog,
            [&requested](const std::string& url) { requested.push_back(url); });
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.TestButton()->text(), QStringLiteral("接続テスト"));

    struct Outcome {
      bool connected;
      const char* title;
      QString text;
      QMessageBox::Icon icon;
    };
    // The failure stands between two successes, which shows that it neither stops the counter nor
    // leaves its title, text or icon behind for the next round.
    const Outcome outcomes[] = {
        {true, "OK", QStringLiteral("接続が確認できました。"), QMessageBox::Information},
        {false, "NG", QStringLiteral("接続に失敗しました。"), QMessageBox::Critical},
        {true, "OK", QStringLiteral("接続が確認できました。"), QMessageBox::Information},
    };
    int n = 0;
    for (const Outcome& outcome : outcomes) {
      QTest::mouseClick(dialog.TestButton(), Qt::LeftButton);
      QVERIFY(!dialog.TestButton()->isEnabled());
      QTest::mouseClick(dialog.TestButton(), Qt::LeftButton);  // ignored while it runs
      // One request per round, although the button was clicked twice.
      QCOMPARE(requested.size(), std::size_t(n + 1));
      // The number in the address counts from 0, so the three rounds ask for test=0, test=1 and
      // test=2, while the counter reads one more after each outcome.
      QCOMPARE(requested.back(), "http://127.0.0.1:8969/nobody/cnt?test=" + std::to_string(n));
      dialog.ConnectionTestFinished(outcome.connected);
      QVERIFY(dialog.TestButton()->isEnabled());
      QCOMPARE(dialog.ConnectionCounter(), n + 1);
      // ConnectionTestFinished has already returned while the box is still open, so the dialog
      // shows it without blocking the caller.
      QMessageBox* box = ShownMessage(&dialog);
      QVERIFY(box != nullptr);
      QCOMPARE(box->windowTitle(), QString::fromLatin1(outcome.title));
      QCOMPARE(box->text(), outcome.text);
      QCOMPARE(box->icon(), outcome.icon);
      box->accept();
      // The old box has to be gone before the next round, or ShownMessage could return it in place
      // of the new one.
      QTRY_VERIFY(ShownMessage(&dialog) == nullptr);
      ++n;
    }
  }
};

}  // namespace velmora

QTEST_MAIN(velmora::DialogsTest)
#include "dialogs_test.moc"
