/*
 * Drives ReceiverOptionsDialog through its named child controls and compares what it shows,
 * reports and hands back. Fixture collects errors and accepted options in plain lists; a test
 * loads options into the hidden dialog or opens it on screen, types or clicks, then reads the
 * controls and those lists. A threshold takes three forms on the way: the number in
 * ReceiveOptions, the text in Edit1 or Edit2, and a whole track bar position in hundredths of a
 * percent or thousandths of a degree. Tests that depend on focus or on Enter need the dialog shown
 * and active first.
 */
#include "ui/dialogs/receiver_options_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "ui/widgets/spin_edit.h"

namespace velmora {
namespace {

// The offending text replaces %1, so tests compare the whole message, quotes included.
const QString kNotANumber = QStringLiteral("'%1' は浮動小数点数ではありません");

ReceiveOptions SomeOptions() {
  // The values set here differ from those the OK test enters, so a field that was not copied back
  // is told apart from one that was. The device is also absent from the fixture's device list.
  ReceiveOptions options;
  options.COMPort = 2;
  options.SerialDevice = "/dev/ttyACM0";
  options.MatchLength = 640;
  options.MatchThreshold = 0.95;
  options.SafeMatch = false;
  options.SafeMatchThreshold = 75;
  options.ResvThrough = 300;
  return options;
}

// The dialog with what it reports collected: the accepted options and every error shown,
// each with whether the dialog was on screen at the time.
struct Fixture {
  ReceiverOptionsDialog dialog;
  QStringList errors;
  // Grows in step with `errors`, one entry for each message.
  std::vector<bool> shownDuringError;
  std::vector<ReceiveOptions> accepted;

  Fixture() {
    // The callbacks hold `this`, so a Fixture has to stay where it was constructed.
    dialog.SetErrorDisplay([this](const QString& message) {
      errors << message;
      shownDuringError.push_back(dialog.isVisible());
    });
    dialog.SetDeviceLister([] {
      // The last name ends in a UTF-8 encoded é; the device list test expects the dialog to leave
      // it out.
      return std::vector<std::string>{"/dev/ttyS0", "/dev/ttyUSB0",
                                      "/dev/serial/by-id/usb-caf\xC3\xA9"};
    });
    QObject::connect(&dialog, &ReceiverOptionsDialog::OptionsAccepted, &dialog,
                     [this](const ReceiveOptions& options) { accepted.push_back(options); });
  }
  template <class T>
  T* Child(const char* name) {
    // Controls are found by object name, which makes those names part of what the tests rely on. A
    // missing one ends the whole run through qFatal, so callers use the result without a null
    // check.
    T* child = dialog.findChild<T*>(QString::fromLatin1(name));
    if (!child)
      qFatal("no control %s", name);
    return child;
  }
  QLineEdit* Edit(const char* name) { return Child<QLineEdit>(name); }
  QSlider* TrackBar(const char* name) { return Child<QSlider>(name); }
  SpinEdit* Spin(const char* name) { return Child<SpinEdit>(name); }
  void OpenShown(const ReceiveOptions& options, bool portOpen = false) {
    // Focus changes and key presses act as they would for a user only in an active window, hence
    // the wait before the caller goes on.
    dialog.Open(options, portOpen);
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
  }
  // Types `text` over the control's contents.
  static void Retype(QWidget* control, const QString& text) {
    // Selecting everything and deleting it comes before the typing, so an empty `text` leaves the
    // control empty instead of leaving its old contents.
    control->setFocus(Qt::TabFocusReason);
    QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(control, Qt::Key_Delete);
    QTest::keyClicks(control, text);
  }
  void ClickOk() { QTest::mouseClick(Child<QPushButton>("BitBtn1"), Qt::LeftButton); }
};

}  // namespace

class ResvOptionDlgTest : public QObject {
  Q_OBJECT

 private slots:
  // QtTest runs this before each test function and each data row. With the C locale the decimal
  // point in the expected texts holds whatever the machine's own settings are.
  void init() { QLocale::setDefault(QLocale::c()); }

  // The texts as copied in, then, once shown, rewritten where their track bars moved. The
  // track bars start at their lower ends.
  void OpeningSetsTheTrackBarsFromTheTexts_data() {
    QTest::addColumn<double>("matchThreshold");
    QTest::addColumn<double>("safeMatchThreshold");
    QTest::addColumn<QString>("copiedText1");
    QTest::addColumn<int>("position1");
    QTest::addColumn<QString>("shownText1");
    QTest::addColumn<QString>("copiedText2");
    QTest::addColumn<int>("position2");
    QTest::addColumn<QString>("shownText2");
    // 99.3999963042977 percent is position 9939.99963, rounded to 9940. The bar moves there from
    // its lower end and its text 99.4 replaces the finer one.
    QTest::addRow("defaults") << 0.993999963042977 << 83.0 << "99.3999963042977" << 9940 << "99.4"
                              << "83" << 83000 << "83";
    // 85 would be position 8500 and is limited to 9000, where the bar already stands. Nothing
    // moves, so the text keeps a value the bar cannot show; 59.5 against 60000 is the same case.
    QTest::addRow("below the ranges, track bars already there")
        << 0.85 << 59.5 << "85" << 9000 << "85"
        << "59.5" << 60000 << "59.5";
    // 120 would be 12000 and is limited to 10000. This time the bar does move, so the text is
    // rewritten to 100.
    QTest::addRow("above the ranges") << 1.2 << 95.0 << "120" << 10000 << "100"
                                      << "95" << 90000 << "90";
    // 95.12345 becomes 9512.345 and then 9512, giving 95.12; 70.00049 becomes 70000.49 and then
    // 70000, giving 70.
    QTest::addRow("finer than the track bars")
        << 0.9512345 << 70.00049 << "95.12345" << 9512 << "95.12"
        << "70.00049" << 70000 << "70";
  }
  void OpeningSetsTheTrackBarsFromTheTexts() {
    QFETCH(double, matchThreshold);
    QFETCH(double, safeMatchThreshold);
    QFETCH(QString, copiedText1);
    QFETCH(int, position1);
    QFETCH(QString, shownText1);
    QFETCH(QString, copiedText2);
    QFETCH(int, position2);
    QFETCH(QString, shownText2);
    Fixture f;
    ReceiveOptions options;
    options.MatchThreshold = matchThreshold;
    options.SafeMatchThreshold = safeMatchThreshold;
    // Loading without showing leaves the texts at full precision. The rewritten texts are expected
    // only after OpenShown, so both stages are compared.
    f.dialog.LoadOptions(options, false);
    QCOMPARE(f.Edit("Edit1")->text(), copiedText1);
    QCOMPARE(f.Edit("Edit2")->text(), copiedText2);
    f.OpenShown(options);
    QCOMPARE(f.TrackBar("TrackBar1")->value(), position1);
    QCOMPARE(f.Edit("Edit1")->text(), shownText1);
    QCOMPARE(f.TrackBar("TrackBar2")->value(), position2);
    QCOMPARE(f.Edit("Edit2")->text(), shownText2);
    QVERIFY(f.errors.isEmpty());
  }

  // A text is rewritten only when its track bar moves. The start position therefore matters as
  // much as the typed text, and each row puts the bar at a known place first.
  void TypingAThresholdMovesItsTrackBar_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("startPosition");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enter");  // else the focus moves on
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("error");
    const QLocale c = QLocale::c();
    const QLocale german(QLocale::German, QLocale::Germany);
    QTest::addRow("95.55 Enter") << c << "Edit1" << 9940 << "95.55" << true << 9555 << "95.55"
                                 << false;
    // Position 8000 is limited to 9000; the bar moves there from 9940 and rewrites the text to 90.
    QTest::addRow("80 away from the end")
        << c << "Edit1" << 9940 << "80" << true << 9000 << "90" << false;
    // The same input with the bar already at 9000 moves nothing, so the typed 80 stays.
    QTest::addRow("80 at the end") << c << "Edit1" << 9000 << "80" << true << 9000 << "80" << false;
    // 95.125 gives 9512.5, a tie that goes to the even 9512. In the next row 9537.5 goes up to the
    // even 9538.
    QTest::addRow("half down to even")
        << c << "Edit1" << 9940 << "95.125" << true << 9512 << "95.12" << false;
    QTest::addRow("half up to even")
        << c << "Edit1" << 9940 << "95.375" << true << 9538 << "95.38" << false;
    QTest::addRow("leaving the box")
        << c << "Edit1" << 9940 << "96" << false << 9600 << "96" << false;
    QTest::addRow("not a number") << c << "Edit1" << 9940 << "9x" << true << 9940 << "9x" << true;
    // An empty text is no number either, and is reported when the focus leaves.
    QTest::addRow("not a number, leaving")
        << c << "Edit2" << 83000 << "" << false << 83000 << "" << true;
    QTest::addRow("German decimal comma")
        << german << "Edit1" << 9940 << "95,55" << true << 9555 << "95,55" << false;
    // The point is not read as a decimal separator here: the text is reported and the bar stays
    // where it was.
    QTest::addRow("German refuses the point")
        << german << "Edit1" << 9940 << "95.55" << true << 9940 << "95.55" << true;
    // Thousandths of a degree round the same way: 70062.5 goes to 70062, and 70187.5 in the next
    // row to 70188.
    QTest::addRow("degrees, half down")
        << c << "Edit2" << 83000 << "70.0625" << true << 70062 << "70.062" << false;
    QTest::addRow("degrees, half up")
        << c << "Edit2" << 83000 << "70.1875" << true << 70188 << "70.188" << false;
    QTest::addRow("degrees below, at the end")
        << c << "Edit2" << 60000 << "59" << true << 60000 << "59" << false;
    QTest::addRow("degrees above")
        << c << "Edit2" << 83000 << "91" << false << 90000 << "90" << false;
  }
  void TypingAThresholdMovesItsTrackBar() {
    QFETCH(QLocale, locale);
    QFETCH(QString, edit);
    QFETCH(int, startPosition);
    QFETCH(QString, typed);
    QFETCH(bool, enter);
    QFETCH(int, position);
    QFETCH(QString, text);
    QFETCH(bool, error);
    Fixture f;
    // The dialog's own locale governs how the thresholds are read and written; the application
    // default stays at C from init().
    f.dialog.setLocale(locale);
    f.OpenShown(ReceiveOptions{});
    QLineEdit* box = f.Edit(edit.toLatin1().constData());
    QSlider* trackBar = f.TrackBar(edit == u"Edit1" ? "TrackBar1" : "TrackBar2");
    // Moving the bar rewrites the text box, so it has to be placed before the new text is typed.
    trackBar->setValue(startPosition);
    Fixture::Retype(box, typed);
    // An edit ends in one of two ways: Enter with the focus staying in the box, or the focus
    // moving to another control.
    if (enter)
      QTest::keyClick(box, Qt::Key_Return);
    else
      f.Spin("SpinEdit1")->setFocus(Qt::TabFocusReason);
    QCOMPARE(trackBar->value(), position);
    QCOMPARE(box->text(), text);
    QCOMPARE(f.errors, error ? QStringList{kNotANumber.arg(typed)} : QStringList{});
    // Enter is the box's own: it does not close the dialog.
    QVERIFY(f.dialog.isVisible());
    QVERIFY(f.accepted.empty());
  }

  // Limits apply when the focus leaves, not while typing, so each row gives the value at both
  // moments. SpinEdit1 is held to at most 1920 and SpinEdit2 to 0 through 10, while SpinEdit3
  // keeps even a negative number.
  void SpinBoxesKeepTheirLimits_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("whileTyping");
    QTest::addColumn<int>("afterLeaving");
    QTest::addColumn<QString>("textAfterLeaving");
    QTest::addRow("1920 bits") << "SpinEdit1"
                               << "1920" << 1920 << 1920 << "1920";
    QTest::addRow("7 bits") << "SpinEdit1"
                            << "7" << 7 << 7 << "7";
    QTest::addRow("5000 bits") << "SpinEdit1"
                               << "5000" << 5000 << 1920 << "1920";
    // Text that is not a number counts as 0. Since 0 needs no limiting in this box, the text is
    // left as typed.
    QTest::addRow("not a length") << "SpinEdit1"
                                  << "x1" << 0 << 0 << "x1";
    QTest::addRow("port above") << "SpinEdit2"
                                << "11" << 11 << 10 << "10";
    QTest::addRow("port below") << "SpinEdit2"
                                << "-1" << -1 << 0 << "0";
    QTest::addRow("through time 0") << "SpinEdit3"
                                    << "0" << 0 << 0 << "0";
    QTest::addRow("through time large") << "SpinEdit3"
                                        << "123456789" << 123456789 << 123456789 << "123456789";
    QTest::addRow("through time negative") << "SpinEdit3"
                                           << "-5" << -5 << -5 << "-5";
    QTest::addRow("through time not a number") << "SpinEdit3"
                                               << "abc" << 0 << 0 << "abc";
  }
  void SpinBoxesKeepTheirLimits() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(int, whileTyping);
    QFETCH(int, afterLeaving);
    QFETCH(QString, textAfterLeaving);
    Fixture f;
    f.OpenShown(ReceiveOptions{});
    SpinEdit* spin = f.Spin(box.toLatin1().constData());
    Fixture::Retype(spin, typed);
    QCOMPARE(spin->Value(), whileTyping);
    // Moves the focus away, which is what brings the value within its limits.
    f.Edit("Edit1")->setFocus(Qt::TabFocusReason);
    QCOMPARE(spin->Value(), afterLeaving);
    QCOMPARE(spin->text(), textAfterLeaving);
  }

  // Eight bits make a byte and the remainder is dropped: 700 / 8 = 87.5 shows 87, and 7 bits show
  // 0.
  void ByteCountFollowsTheLength_data() {
    QTest::addColumn<int>("bits");
    QTest::addColumn<QString>("label");
    QTest::addRow("700") << 700 << "(87 bytes)";
    QTest::addRow("1920") << 1920 << "(240 bytes)";
    QTest::addRow("7") << 7 << "(0 bytes)";
    // The length is limited to 1920 first, which gives 240 bytes and not 375.
    QTest::addRow("above the range") << 3000 << "(240 bytes)";
  }
  void ByteCountFollowsTheLength() {
    QFETCH(int, bits);
    QFETCH(QString, label);
    Fixture f;
    // The label already agrees with an empty length before options have been loaded.
    QCOMPARE(f.Child<QLabel>("Label3")->text(), "(0 bytes)");
    ReceiveOptions options;
    options.MatchLength = bits;
    f.dialog.LoadOptions(options, false);
    QCOMPARE(f.Child<QLabel>("Label3")->text(), label);
  }

  // OK copies in its order and stops at a threshold that is not a number, which is reported
  // once the dialog has closed.
  void OkCopiesTheControlsBack_data() {
    QTest::addColumn<QString>("text1");
    QTest::addColumn<QString>("text2");
    QTest::addColumn<bool>("thresholdCopied");
    QTest::addColumn<bool>("angleCopied");
    QTest::addColumn<QString>("badText");
    QTest::addRow("both numbers") << "80"
                                  << "61.5" << true << true << "";
    // The second character is the letter O, not a zero. Copying stops there, so the safe match
    // setting and the angle keep their opened values although 61.5 itself is a good number.
    QTest::addRow("bad threshold") << "8O"
                                   << "61.5" << false << false << "8O";
    // The comma is refused in the C locale. By then the threshold and the safe match setting have
    // been copied, so only the angle keeps its old value.
    QTest::addRow("bad angle") << "80"
                               << "61,5" << true << false << "61,5";
  }
  void OkCopiesTheControlsBack() {
    QFETCH(QString, text1);
    QFETCH(QString, text2);
    QFETCH(bool, thresholdCopied);
    QFETCH(bool, angleCopied);
    QFETCH(QString, badText);
    Fixture f;
    const ReceiveOptions opened = SomeOptions();
    f.OpenShown(opened);
    f.Spin("SpinEdit1")->SetValue(1000);
    f.Spin("SpinEdit2")->SetValue(3);
    f.Child<QComboBox>("SerialDevice")->setEditText(QStringLiteral("/dev/ttyUSB0"));
    f.Spin("SpinEdit3")->SetValue(50);
    f.Child<QCheckBox>("CheckBox1")->setChecked(true);
    // Set directly instead of typed and left. The 0.8 expected below shows that OK reads the text
    // itself, even though 80 lies under the track bar's lower end of 90.
    f.Edit("Edit1")->setText(text1);
    f.Edit("Edit2")->setText(text2);
    f.ClickOk();

    QVERIFY(!f.dialog.isVisible());
    // Acceptance is signalled once even after a bad number, carrying whatever was copied before
    // the stop.
    QCOMPARE(f.accepted.size(), std::size_t{1});
    const ReceiveOptions& stored = f.accepted.front();
    // These four fields are copied ahead of the thresholds, so they are new in each row.
    QCOMPARE(stored.MatchLength, 1000);
    QCOMPARE(stored.COMPort, 3);
    QCOMPARE(stored.SerialDevice, std::string("/dev/ttyUSB0"));
    QCOMPARE(stored.ResvThrough, 50);
    QCOMPARE(stored.MatchThreshold, thresholdCopied ? 0.8 : opened.MatchThreshold);
    QCOMPARE(stored.SafeMatch, thresholdCopied ? true : opened.SafeMatch);
    QCOMPARE(stored.SafeMatchThreshold, angleCopied ? 61.5 : opened.SafeMatchThreshold);
    QCOMPARE(f.errors, badText.isEmpty() ? QStringList{} : QStringList{kNotANumber.arg(badText)});
    // Holds trivially when there was no error; otherwise the message must have come after the
    // dialog closed.
    QVERIFY(std::none_of(f.shownDuringError.begin(), f.shownDuringError.end(),
                         [](bool shown) { return shown; }));
  }

  // Opening alone rounds the default 0.993999963042977 to the bar's 99.4, so pressing OK without
  // touching a control stores 0.994. QCOMPARE's tolerance for doubles is far finer than the
  // difference of about 0.00000004, so it tells the two apart.
  void OkStoresTheDefaultThresholdAtTheTrackBarsResolution() {
    Fixture f;
    f.OpenShown(ReceiveOptions{});
    f.ClickOk();
    QCOMPARE(f.accepted.size(), std::size_t{1});
    QCOMPARE(f.accepted.front().MatchThreshold, 0.994);
    QCOMPARE(f.accepted.front().SafeMatchThreshold, 83.0);
    QCOMPARE(f.accepted.front().SerialDevice, std::string());
  }

  // Limits normally apply when the focus leaves a spin box. Enter accepts the dialog with the
  // focus still inside, so accepting has to apply them as well: 5000 is stored as 1920.
  void OkBringsATypedLengthWithinItsLimits() {
    Fixture f;
    f.OpenShown(ReceiveOptions{});
    Fixture::Retype(f.Spin("SpinEdit1"), QStringLiteral("5000"));
    QTest::keyClick(f.Spin("SpinEdit1"), Qt::Key_Return);  // the default button, no focus move
    QCOMPARE(f.accepted.size(), std::size_t{1});
    QCOMPARE(f.accepted.front().MatchLength, 1920);
  }

  void CancelCopiesNothing() {
    Fixture f;
    f.OpenShown(SomeOptions());
    f.Spin("SpinEdit1")->SetValue(1000);
    // Cancelling must not even read this text, or the error list below would hold a message.
    f.Edit("Edit1")->setText(QStringLiteral("bad"));
    QTest::mouseClick(f.Child<QPushButton>("BitBtn2"), Qt::LeftButton);
    QVERIFY(!f.dialog.isVisible());
    QVERIFY(f.accepted.empty());
    QVERIFY(f.errors.isEmpty());
  }

  void TheDeviceBoxOffersTheSystemsSerialDevices() {
    Fixture f;
    f.dialog.LoadOptions(SomeOptions(), false);
    auto* box = f.Child<QComboBox>("SerialDevice");
    // A name the settings file could not hold is not offered.
    QStringList offered;
    for (int i = 0; i < box->count(); ++i)
      offered << box->itemText(i);
    QCOMPARE(offered, (QStringList{"/dev/ttyS0", "/dev/ttyUSB0"}));
    // The configured device stays in the box although the system's list does not contain it.
    QCOMPARE(box->currentText(), "/dev/ttyACM0");
    // Empty, it shows the device the port number stands for.
    f.Spin("SpinEdit2")->SetValue(4);
    // Ports count from 1 and the device names from 0, so port 4 gives ttyS3. Qt draws a
    // placeholder only in an empty field; here the box still holds ttyACM0, so the property is
    // compared directly.
    QCOMPARE(box->lineEdit()->placeholderText(), "/dev/ttyS3");
  }

  void TheLedTestNeedsThePortFree_data() {
    QTest::addColumn<bool>("portOpen");
    QTest::addRow("port held by reception") << true;
    QTest::addRow("port free") << false;
  }
  void TheLedTestNeedsThePortFree() {
    QFETCH(bool, portOpen);
    Fixture f;
    f.dialog.LoadOptions(SomeOptions(), portOpen);
    // The button and both ways of choosing the port are locked together while reception holds the
    // port.
    QCOMPARE(f.Child<QPushButton>("Button1")->isEnabled(), !portOpen);
    QCOMPARE(f.Spin("SpinEdit2")->isEnabled(), !portOpen);
    QCOMPARE(f.Child<QComboBox>("SerialDevice")->isEnabled(), !portOpen);
    // A disabled field says why, to the eye and to a screen reader; a free one says nothing.
    for (QWidget* field : {static_cast<QWidget*>(f.Child<QPushButton>("Button1")),
                           static_cast<QWidget*>(f.Spin("SpinEdit2")),
                           static_cast<QWidget*>(f.Child<QComboBox>("SerialDevice"))}) {
      // Compared with portOpen in both directions: the phrase, meaning "while receiving", must be
      // present when locked and absent when free.
      QCOMPARE(field->toolTip().contains(QStringLiteral("受信中は")), portOpen);
      QCOMPARE(field->accessibleDescription(), field->toolTip());
    }
    // Freed again when the dialog is opened after reception has stopped.
    f.dialog.LoadOptions(SomeOptions(), false);
    QVERIFY(f.Spin("SpinEdit2")->toolTip().isEmpty());
  }

  // A device without an LED is offered no test, and the button says why; the answer follows
  // the port and the device as they are typed.
  void TheLedTestIsOfferedOnlyForADeviceWithAnLed() {
    Fixture f;
    std::vector<std::pair<int, std::string>> asked;
    // Stands in for the real lookup and records its arguments. Later checks use only the last
    // entry, so the dialog may ask more often than once per change.
    f.dialog.SetLedTestAvailability([&](int port, const std::string& device) {
      asked.emplace_back(port, device);
      return device != "/dev/lirc0";
    });
    f.dialog.LoadOptions(SomeOptions(), false);
    auto* button = f.Child<QPushButton>("Button1");
    QVERIFY(button->isEnabled());
    QVERIFY(button->toolTip().isEmpty());
    f.Child<QComboBox>("SerialDevice")->setEditText(QStringLiteral("/dev/lirc0"));
    QVERIFY(!button->isEnabled());
    QCOMPARE(button->toolTip(), QStringLiteral("このデバイスにはLEDがありません。"));
    QCOMPARE(asked.back(), (std::pair<int, std::string>{2, "/dev/lirc0"}));
    // With the device name cleared, the port number alone decides, and the lookup receives an
    // empty string for the device.
    f.Child<QComboBox>("SerialDevice")->setEditText(QString());
    f.Spin("SpinEdit2")->SetValue(3);
    QVERIFY(button->isEnabled());
    QCOMPARE(asked.back(), (std::pair<int, std::string>{3, ""}));
  }

  // The test runs elsewhere on the chosen port; meanwhile the dialog takes input and the
  // button waits for the outcome. A failure is shown, a success is not.
  void TheLedTestReportsItsOutcome_data() {
    QTest::addColumn<QString>("outcome");
    QTest::addRow("flashed") << "";
    QTest::addRow("port cannot be opened") << "/dev/ttyS4: No such file or directory";
  }
  void TheLedTestReportsItsOutcome() {
    QFETCH(QString, outcome);
    Fixture f;
    std::vector<std::pair<int, std::string>> requests;
    QObject::connect(
        &f.dialog, &ReceiverOptionsDialog::LedFlashRequested, &f.dialog,
        [&](int port, const std::string& device) { requests.emplace_back(port, device); });
    f.OpenShown(SomeOptions());
    f.Spin("SpinEdit2")->SetValue(5);
    f.Child<QComboBox>("SerialDevice")->setEditText(QString());
    auto* button = f.Child<QPushButton>("Button1");
    QTest::mouseClick(button, Qt::LeftButton);
    // The first click has disabled the button, so this one must do nothing; exactly one request is
    // expected below.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(requests, (std::vector<std::pair<int, std::string>>{{5, ""}}));
    QVERIFY(!button->isEnabled());
    // The rest of the dialog still responds while the flash is pending: 800 bits show as 100
    // bytes.
    f.Spin("SpinEdit1")->SetValue(800);
    QCOMPARE(f.Child<QLabel>("Label3")->text(), "(100 bytes)");
    // The test plays the part of whoever performs the flash. This call is what enables the button
    // again, and an empty outcome means success.
    f.dialog.LedFlashFinished(outcome);
    QVERIFY(button->isEnabled());
    QCOMPARE(f.errors, outcome.isEmpty() ? QStringList{} : QStringList{outcome});
  }
};

}  // namespace velmora

QTEST_MAIN(velmora::ResvOptionDlgTest)
#include "receiver_options_dialog_test.moc"
