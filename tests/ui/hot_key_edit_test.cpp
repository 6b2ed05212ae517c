/*
 * Checks the way from a key press to a stored hot key and its text. VirtualKeyOf turns a Qt key
 * into a virtual key code, HotKeyEdit joins that code with the held modifiers into one 16-bit
 * number, and HotKeyDisplayText names the number. The low byte is the key; 0x2000 is Shift, 0x4000
 * Ctrl and 0x8000 Alt. The first tests call the functions directly, while those about typing and
 * focus use HotKeyFixture, because they need an active window.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "ui/text/qt_virtual_key.h"
#include "ui/widgets/hot_key_edit.h"

namespace velmora {

namespace {

// Delivers one bare event with exactly these modifiers, for sequences where the state reported
// with each event matters.
void SendKey(QWidget* widget, QEvent::Type type, int key, Qt::KeyboardModifiers heldBefore) {
  QKeyEvent event(type, key, heldBefore);
  QApplication::sendEvent(widget, &event);
}

}  // namespace

// A hot key box in an active window, with a window shortcut and a second control after it.
struct HotKeyFixture {
  HotKeyFixture() {
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(box);
    layout->addWidget(next);
    QObject::connect(shortcut, &QShortcut::activated, &window, [this] { ++shortcutsRun; });
    window.show();
    // The box gets key focus only in an active window, so the activation is awaited before
    // setFocus.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    box->setFocus();
  }

  // Declared first because the shortcut takes it as parent. The layout makes box and next its
  // children, so the window deletes all three.
  QWidget window;
  HotKeyEdit* box = new HotKeyEdit;
  QLineEdit* next = new QLineEdit;
  QShortcut* shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+F")), &window);
  int shortcutsRun = 0;
};

class HotKeyEditTest : public QObject {
  Q_OBJECT

 private slots:
  void MapsKeysToVirtualKeys_data() {
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<uint>("scanCode");
    QTest::addColumn<int>("virtualKey");
    const Qt::KeyboardModifiers none;
    QTest::addRow("letter") << int(Qt::Key_Q) << none << 0U << 0x51;
    QTest::addRow("digit") << int(Qt::Key_7) << none << 0U << 0x37;
    // Shift+1 reaches the program as an exclamation mark. With key code 0 the US layout is
    // assumed, which leads back to the 1 key, 0x31.
    QTest::addRow("Shift+1, US") << int(Qt::Key_Exclam) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                 << 0U << 0x31;
    QTest::addRow("Shift+8, US") << int(Qt::Key_Asterisk)
                                 << Qt::KeyboardModifiers(Qt::ShiftModifier) << 0U << 0x38;
    // Japanese layout: Shift+2 types a double quote; the X key code tells the key.
    QTest::addRow("Shift+2, key code")
        << int(Qt::Key_QuoteDbl) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 11U << 0x32;
    // The same Qt key as in the row above, but without Shift or a key code it stands for the quote
    // key itself.
    QTest::addRow("quote unshifted") << int(Qt::Key_QuoteDbl) << none << 0U << 0xDE;
    // Keypad digits have their own codes from 0x60 up: 0x60 + 5 = 0x65, where the 5 of the top row
    // would be 0x35.
    QTest::addRow("keypad digit") << int(Qt::Key_5) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                  << 0U << 0x65;
    QTest::addRow("keypad times") << int(Qt::Key_Asterisk)
                                  << Qt::KeyboardModifiers(Qt::KeypadModifier) << 0U << 0x6A;
    // Home and Enter have the same code on the keypad as on the main keys, so here the keypad
    // modifier changes nothing.
    QTest::addRow("keypad Home") << int(Qt::Key_Home) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                 << 0U << 0x24;
    QTest::addRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                  << 0U << 0x0D;
    // Function keys count up from F1 at 0x70: F24 is 0x70 + 23 = 0x87, and the range ends there.
    QTest::addRow("F24") << int(Qt::Key_F24) << none << 0U << 0x87;
    QTest::addRow("F25 has none") << int(Qt::Key_F25) << none << 0U << 0;
    QTest::addRow("colon") << int(Qt::Key_Colon) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 0U
                           << 0xBA;
    QTest::addRow("mute") << int(Qt::Key_VolumeMute) << none << 0U << 0xAD;
    // A modifier pressed alone is no key yet, so the result is 0.
    QTest::addRow("Shift alone") << int(Qt::Key_Shift) << none << 0U << 0x00;
  }
  void MapsKeysToVirtualKeys() {
    QFETCH(int, qtKey);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(uint, scanCode);
    QFETCH(int, virtualKey);
    QCOMPARE(VirtualKeyOf(qtKey, modifiers, scanCode), virtualKey);
  }

  void NamesHotKeys_data() {
    QTest::addColumn<int>("hotKey");
    QTest::addColumn<QString>("text");
    // 0xE041 is 0x2000 + 0x4000 + 0x8000 + 0x41; the text names Shift, Ctrl and Alt in that order.
    QTest::addRow("modifiers in order") << 0xE041 << "Shift+Ctrl+Alt+A";
    QTest::addRow("keypad digit") << 0x0065 << "5";
    // Modifiers without a key give no text at all, not "Shift+Ctrl+".
    QTest::addRow("no key") << 0x6000 << "";
    QTest::addRow("unknown key") << 0x40FF << "";
  }
  void NamesHotKeys() {
    QFETCH(int, hotKey);
    QFETCH(QString, text);
    QCOMPARE(HotKeyDisplayText(hotKey), text);
  }

  void AsksTheKeyboardForOtherNames() {
    const QString times = HotKeyDisplayText(0x406A);  // Ctrl + keypad *
    // The middle of the name comes from the keyboard and can differ between systems, so only its
    // start and end are checked.
    QVERIFY2(times.startsWith(QStringLiteral("Ctrl+")) && times.endsWith(u'*'), qPrintable(times));
    QVERIFY(!KeyboardNameOfKey(0xAD).isEmpty());  // Volume Mute
    QVERIFY(KeyboardNameOfKey(0x41).isEmpty());   // the program names letters itself
  }

  void CapturesModifiersAndKey() {
    HotKeyFixture f;
    QSignalSpy changes(f.box, &HotKeyEdit::HotKeyChanged);
    QTest::keyClick(f.box, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(f.box->HotKey(), 0x6041);
    QCOMPARE(f.box->text(), QStringLiteral("Shift+Ctrl+A"));
    // The whole click, press and release, reports one change.
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes[0][0].toInt(), 0x6041);
    // Ctrl+F is also the window's shortcut. The box has to take the key before the shortcut does,
    // or this hot key could never be entered.
    QTest::keyClick(f.box, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(f.box->HotKey(), 0x4046);
    QCOMPARE(f.shortcutsRun, 0);  // the window's Ctrl+F did not run
  }

  void TakesEnterOnReleaseWithoutModifiers() {
    HotKeyFixture f;
    f.box->SetHotKey(0x6041);
    // The press of Enter leaves the old hot key in place. The release stores 0x0D without the Ctrl
    // that is held.
    QTest::keyPress(f.box, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(f.box->HotKey(), 0x6041);
    QTest::keyRelease(f.box, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(f.box->HotKey(), 0x000D);
    QCOMPARE(f.box->text(), QStringLiteral("Enter"));
  }

  void ShowsHeldModifiersUntilAKeyComes() {
    HotKeyFixture f;
    f.box->SetHotKey(0x0070);
    // As X sends them: each event with the modifiers held before it.
    SendKey(f.box, QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
    SendKey(f.box, QEvent::KeyPress, Qt::Key_Alt, Qt::ControlModifier);
    QCOMPARE(f.box->text(), QStringLiteral("Ctrl+Alt+"));
    // The event still reports Alt as held, so the box must take the released key out itself: Ctrl
    // and Alt less Alt leaves "Ctrl+".
    SendKey(f.box, QEvent::KeyRelease, Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(f.box->text(), QStringLiteral("Ctrl+"));
    SendKey(f.box, QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    // The held modifiers were only shown, never stored; with all of them released the text goes
    // back to the stored key, 0x70 for F1.
    QCOMPARE(f.box->text(), QStringLiteral("F1"));
    QCOMPARE(f.box->HotKey(), 0x0070);
  }

  void TabMovesOnAndLeavingFinishes() {
    HotKeyFixture f;
    f.box->SetHotKey(0x0041);
    QSignalSpy finished(f.box, &HotKeyEdit::EditingFinished);
    // Tab is not captured as a hot key: it moves the focus to the next control, and losing the
    // focus ends the edit exactly once.
    QTest::keyClick(f.box, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f.next);
    QCOMPARE(f.box->HotKey(), 0x0041);
    QCOMPARE(finished.size(), 1);
  }

  void KeepsSixteenBits() {
    HotKeyEdit box;
    // The bit above the sixteenth is dropped: 0x1E041 becomes 0xE041.
    box.SetHotKey(0x1E041);
    QCOMPARE(box.HotKey(), 0xE041);
    QCOMPARE(box.DisplayText(), QStringLiteral("Shift+Ctrl+Alt+A"));
  }
};

}  // namespace velmora

QTEST_MAIN(velmora::HotKeyEditTest)
#include "hot_key_edit_test.moc"
