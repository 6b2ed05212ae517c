/*
 * Fills its controls from a ReceiveOptions value and builds a new one from them on OK. LoadOptions
 * keeps the loaded value in opened_, and CopyBack starts from it, so whatever the controls cannot
 * supply stays as loaded. A threshold has a text box and a track bar: Return or leaving the box
 * moves the bar, a moving bar rewrites the text, and OK reads the text alone. The LED test button
 * depends on the port being held, on a running test and on the device, so UpdateButton1 has to run
 * after a change to one of these.
 */
#include "ui/dialogs/receiver_options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMetaMethod>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>
#include <cmath>

#include "platform/lirc/ir_device_list.h"
#include "receiver/ir_device.h"
#include "ui/look/design_metrics.h"
#include "ui/look/program_fonts.h"
#include "ui/text/ui_text.h"
#include "ui/widgets/spin_edit.h"

namespace velmora {
namespace {

// TrackBar1 holds the match threshold in hundredths of a percent, TrackBar2 the safe match
// angle in thousandths of a degree.
constexpr int kTrackBar1Min = 9000;
constexpr int kTrackBar1Max = 10000;
constexpr double kTrackBar1PerPercent = 100.0;
constexpr int kTrackBar2Min = 60000;
constexpr int kTrackBar2Max = 90000;
constexpr double kTrackBar2PerDegree = 1000.0;
// One step serves both bars: the first gets ticks at 90 and 100 percent only, the second one at
// every whole degree from 60 to 90.
constexpr int kTrackBarTickStep = 1000;

// The nearest whole number, a half going to the even neighbour.
double RoundHalfEven(double value) {
  // floor keeps the fraction between 0 and 1 for negative values too: -2.5 gives -3 and 0.5, and
  // as -3 is odd the result is -2.
  const double below = std::floor(value);
  const double fraction = value - below;
  if (fraction > 0.5)
    return below + 1;
  if (fraction < 0.5)
    return below;
  // 9250.5 stays at 9250, which is even, while 9251.5 goes up to 9252.
  return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

// The clamp works on the double, because converting a double outside the range of int is
// undefined. With 100 positions per unit, 93.456 gives 9346 and 85 gives the minimum 9000. The
// value must not be NaN, which ParseNumber ensures.
int TrackBarPosition(double value, double perUnit, int minimum, int maximum) {
  return static_cast<int>(
      std::clamp(RoundHalfEven(value * perUnit), double(minimum), double(maximum)));
}

// The settings file cannot hold what code page 932 lacks, so the device box does not take it.
class Cp932Validator final : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    // Invalid, unlike Intermediate, makes the line edit turn down the typed or pasted text at
    // once.
    return ToCp932(input) ? Acceptable : Invalid;
  }
};

QSlider* NewTrackBar(const QString& name, int minimum, int maximum, QWidget* parent) {
  auto* trackBar = new QSlider(Qt::Horizontal, parent);
  trackBar->setObjectName(name);
  // The range comes before the value, as a slider clamps a value to the range it has at that
  // moment, 0 to 99 when new.
  trackBar->setRange(minimum, maximum);
  trackBar->setValue(minimum);
  trackBar->setTickInterval(kTrackBarTickStep);
  trackBar->setTickPosition(QSlider::TicksAbove);
  return trackBar;
}

QLabel* NewLabel(const QString& text, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setBuddy(buddy);
  return label;
}

}  // namespace

ReceiverOptionsDialog::ReceiverOptionsDialog(QWidget* parent)
    : QDialog(parent),
      errorDisplay_([this](const QString& message) {
        // The window's name from the original design, for tools that look windows up by name.
        setObjectName(QStringLiteral("ResvOptionDlg"));
        // CopyBack reports its errors after the dialog has closed, so the owner is chosen when the
        // error occurs: a hidden dialog hands the box to its parent.
        ShowErrorBox(isVisible() ? this : parentWidget(), message);
      }),
      deviceLister_([] { return ListIrDevicePaths(); }) {
  setWindowTitle(tr("リモコン受信オプション"));
  setFont(StandInFont(QStringLiteral("Tahoma"), 11));
  BuildLayout();

  connect(spinEdit1_, &SpinEdit::Changed, this, &ReceiverOptionsDialog::SpinEdit1Change);
  connect(spinEdit2_, &SpinEdit::Changed, this, &ReceiverOptionsDialog::UpdateDevicePlaceholder);
  connect(spinEdit2_, &SpinEdit::Changed, this, &ReceiverOptionsDialog::UpdateButton1);
  connect(deviceBox_, &QComboBox::editTextChanged, this, &ReceiverOptionsDialog::UpdateButton1);
  connect(trackBar1_, &QSlider::valueChanged, this, &ReceiverOptionsDialog::TrackBar1Change);
  connect(trackBar2_, &QSlider::valueChanged, this, &ReceiverOptionsDialog::TrackBar2Change);
  connect(button1_, &QPushButton::clicked, this, &ReceiverOptionsDialog::Button1Click);
  connect(bitBtn1_, &QPushButton::clicked, this, &QDialog::accept);
  connect(bitBtn2_, &QPushButton::clicked, this, &QDialog::reject);
  // QDialog emits accepted after hiding itself, so CopyBack runs with the dialog closed, and
  // Cancel never reaches it.
  connect(this, &QDialog::accepted, this, &ReceiverOptionsDialog::CopyBack);
  // The boxes are watched for Return and loss of focus, not for each keystroke: a half typed 9
  // would send the bar to its minimum, which would rewrite the text as 90.
  edit1_->installEventFilter(this);
  edit2_->installEventFilter(this);
  UpdateDevicePlaceholder();
}

// The controls belong to their Qt parents, so the member pointers own nothing. The constructor's
// connections need them, so this has to run first.
void ReceiverOptionsDialog::BuildLayout() {
  auto* portGroup = new QGroupBox(tr("COMポート"), this);
  spinEdit2_ = new SpinEdit(0, 10, portGroup);
  spinEdit2_->setObjectName(QStringLiteral("SpinEdit2"));
  spinEdit2_->setAccessibleName(QStringLiteral("COM"));
  button1_ = new QPushButton(QStringLiteral("LED Flash Test"), portGroup);
  button1_->setObjectName(QStringLiteral("Button1"));
  button1_->setAccessibleName(button1_->text());
  // A push button in a dialog is auto-default and, with the focus, would take Return away from OK.
  button1_->setAutoDefault(false);
  deviceBox_ = new QComboBox(portGroup);
  deviceBox_->setObjectName(QStringLiteral("SerialDevice"));
  deviceBox_->setEditable(true);
  // Without this, Return would add the typed text to the list of devices.
  deviceBox_->setInsertPolicy(QComboBox::NoInsert);
  deviceBox_->setValidator(new Cp932Validator(deviceBox_));
  // The width follows the 16 characters set below, not the longest path, so filling the list does
  // not resize the dialog.
  deviceBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  deviceBox_->setMinimumContentsLength(16);
  deviceBox_->setAccessibleName(tr("デバイス"));
  auto* portLayout = new QGridLayout(portGroup);
  portLayout->addWidget(NewLabel(QStringLiteral("COM"), spinEdit2_, portGroup), 0, 0);
  portLayout->addWidget(spinEdit2_, 0, 1, Qt::AlignLeft);
  portLayout->addWidget(button1_, 0, 2, Qt::AlignRight);
  portLayout->addWidget(NewLabel(tr("デバイス"), deviceBox_, portGroup), 1, 0);
  portLayout->addWidget(deviceBox_, 1, 1, 1, 2);
  portLayout->setColumnStretch(2, 1);

  auto* matchGroup = new QGroupBox(tr("比較＆判定"), this);
  spinEdit1_ = new SpinEdit(0, 1920, matchGroup);
  spinEdit1_->setObjectName(QStringLiteral("SpinEdit1"));
  spinEdit1_->setAccessibleName(tr("比較長"));
  label3_ = new QLabel(QStringLiteral("(0 bytes)"), matchGroup);
  label3_->setObjectName(QStringLiteral("Label3"));
  edit1_ = new QLineEdit(matchGroup);
  edit1_->setObjectName(QStringLiteral("Edit1"));
  edit1_->setAccessibleName(tr("判定しきい値"));
  trackBar1_ = NewTrackBar(QStringLiteral("TrackBar1"), kTrackBar1Min, kTrackBar1Max, matchGroup);
  trackBar1_->setAccessibleName(tr("判定しきい値 (% 一致)"));
  checkBox1_ = new QCheckBox(tr("セーフマッチ"), matchGroup);
  checkBox1_->setObjectName(QStringLiteral("CheckBox1"));
  checkBox1_->setAccessibleName(checkBox1_->text());
  edit2_ = new QLineEdit(matchGroup);
  edit2_->setObjectName(QStringLiteral("Edit2"));
  edit2_->setAccessibleName(tr("セーフマッチ (Deg)"));
  trackBar2_ = NewTrackBar(QStringLiteral("TrackBar2"), kTrackBar2Min, kTrackBar2Max, matchGroup);
  trackBar2_->setAccessibleName(tr("セーフマッチ (Deg)"));
  // Room for a threshold as the settings may hold it, 15 significant digits.
  const int numberWidth =
      edit1_->fontMetrics().horizontalAdvance(QStringLiteral("99.3999963042977")) +
      DesignPx(this, 10);
  edit1_->setFixedWidth(numberWidth);
  edit2_->setFixedWidth(numberWidth);
  auto* matchLayout = new QGridLayout(matchGroup);
  matchLayout->addWidget(NewLabel(tr("比較長"), spinEdit1_, matchGroup), 0, 0);
  auto* lengthRow = new QHBoxLayout;
  lengthRow->addWidget(spinEdit1_);
  lengthRow->addWidget(new QLabel(QStringLiteral("bits"), matchGroup));
  lengthRow->addWidget(label3_);
  lengthRow->addStretch();
  matchLayout->addLayout(lengthRow, 0, 1);
  matchLayout->addWidget(NewLabel(tr("判定しきい値"), edit1_, matchGroup), 1, 0);
  auto* thresholdRow = new QHBoxLayout;
  thresholdRow->addWidget(edit1_);
  thresholdRow->addWidget(NewLabel(tr("% 一致"), edit1_, matchGroup));
  thresholdRow->addStretch();
  matchLayout->addLayout(thresholdRow, 1, 1);
  matchLayout->addWidget(trackBar1_, 2, 0, 1, 2);
  matchLayout->addWidget(checkBox1_, 3, 0);
  auto* safeRow = new QHBoxLayout;
  safeRow->addWidget(edit2_);
  safeRow->addWidget(NewLabel(QStringLiteral("Deg"), edit2_, matchGroup));
  safeRow->addStretch();
  matchLayout->addLayout(safeRow, 3, 1);
  matchLayout->addWidget(trackBar2_, 4, 0, 1, 2);

  auto* throughGroup = new QGroupBox(tr("連続受信スルー時間"), this);
  spinEdit3_ = new SpinEdit(0, 0, throughGroup);
  spinEdit3_->setObjectName(QStringLiteral("SpinEdit3"));
  spinEdit3_->setAccessibleName(throughGroup->title());
  auto* throughLayout = new QHBoxLayout(throughGroup);
  throughLayout->addWidget(spinEdit3_);
  throughLayout->addWidget(NewLabel(QStringLiteral("ms"), spinEdit3_, throughGroup));
  throughLayout->addStretch();

  bitBtn1_ = new QPushButton(QStringLiteral("OK"), this);
  bitBtn1_->setObjectName(QStringLiteral("BitBtn1"));
  bitBtn1_->setAccessibleName(bitBtn1_->text());
  bitBtn1_->setDefault(true);
  bitBtn2_ = new QPushButton(tr("キャンセル"), this);
  bitBtn2_->setObjectName(QStringLiteral("BitBtn2"));
  bitBtn2_->setAccessibleName(bitBtn2_->text());
  auto* buttonRow = new QHBoxLayout;
  buttonRow->addStretch();
  buttonRow->addWidget(bitBtn1_);
  buttonRow->addWidget(bitBtn2_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(portGroup);
  layout->addWidget(matchGroup);
  layout->addWidget(throughGroup);
  layout->addLayout(buttonRow);
  // A fixed dialog border, at least as wide as it was designed.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  portGroup->setMinimumWidth(DesignPx(this, 281 - 2 * 8));
}

void ReceiverOptionsDialog::SetErrorDisplay(ErrorDisplay display) {
  errorDisplay_ = std::move(display);
}

void ReceiverOptionsDialog::SetDeviceLister(std::function<std::vector<std::string>()> lister) {
  deviceLister_ = std::move(lister);
}

void ReceiverOptionsDialog::SetLedTestAvailability(
    std::function<bool(int comPort, const std::string& serialDevice)> available) {
  ledTestAvailable_ = std::move(available);
  // The button still shows the previous function's answer, so it is refreshed without waiting for
  // a field to change.
  UpdateButton1();
}

void ReceiverOptionsDialog::Open(const ReceiveOptions& options, bool portOpen) {
  // Loading precedes open(), because showEvent moves the track bars to the texts it finds.
  LoadOptions(options, portOpen);
  open();
}

void ReceiverOptionsDialog::LoadOptions(const ReceiveOptions& options, bool portOpen) {
  opened_ = options;
  // Set before the controls are filled, since their change signals run UpdateButton1, which reads
  // it.
  portOpen_ = portOpen;
  spinEdit2_->SetValue(options.COMPort);
  spinEdit1_->SetValue(options.MatchLength);
  // The setting is a fraction and the box shows percent: 0.934 becomes 93.4. CopyBack divides by
  // 100 again.
  edit1_->setText(WriteNumber(options.MatchThreshold * 100));
  spinEdit3_->SetValue(options.ResvThrough);
  spinEdit2_->setEnabled(!portOpen);
  deviceBox_->setEnabled(!portOpen);
  const QString portHeld =
      portOpen ? tr("受信中はポートを変更できません。受信を止めてから開き直してください。")
               : QString();
  for (QWidget* field : {static_cast<QWidget*>(spinEdit2_), static_cast<QWidget*>(deviceBox_)}) {
    field->setToolTip(portHeld);
    field->setAccessibleDescription(portHeld);
  }
  // Called directly because portOpen_ may have changed while the port number and device stayed the
  // same, which sends no signal.
  UpdateButton1();
  checkBox1_->setChecked(options.SafeMatch);
  edit2_->setText(WriteNumber(options.SafeMatchThreshold));

  // Adding the first item to an empty box makes it current and puts its path into the edit field,
  // so the setting's own text has to be written after the loop.
  deviceBox_->clear();
  for (const std::string& device : deviceLister_()) {
    // The lister's paths are read as UTF-8, while the setting is code page 932. A path that the
    // code page cannot hold is not offered, as the validator would refuse it too.
    const QString path = QString::fromStdString(device);
    if (ToCp932(path))
      deviceBox_->addItem(path);
  }
  deviceBox_->setEditText(FromCp932(options.SerialDevice));
}

void ReceiverOptionsDialog::setVisible(bool visible) {
  // The buttons' glyphs come from the icon theme, whose first look-up costs the program's start
  // a noticeable part of its time; the dialog is created at start but opened seldom.
  if (visible && bitBtn1_->icon().isNull()) {
    bitBtn1_->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    bitBtn2_->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
  }
  QDialog::setVisible(visible);
}

void ReceiverOptionsDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // LoadOptions sets only the texts; the bars catch up here. A bar that moves rewrites its text to
  // its own precision, 93.456 becoming 93.46. A spontaneous show, such as restoring a minimized
  // window, is left out so that a half typed text is not read.
  if (!event->spontaneous()) {
    Edit1Change();
    Edit2Change();
  }
}

bool ReceiverOptionsDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched != edit1_ && watched != edit2_)
    return QDialog::eventFilter(watched, event);
  const auto change =
      watched == edit1_ ? &ReceiverOptionsDialog::Edit1Change : &ReceiverOptionsDialog::Edit2Change;
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      (this->*change)();
      // Consumed, or the key would go on to the dialog and press the default OK button.
      return true;
    }
  } else if (event->type() == QEvent::FocusOut) {
    // Leaving the box for another control; a window switch or the box's own menu is not
    // leaving it.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
      (this->*change)();
  }
  return QDialog::eventFilter(watched, event);
}

QLocale ReceiverOptionsDialog::NumberLocale() const {
  QLocale numbers = locale();
  // Group separators are neither written nor accepted. Where the comma is the decimal sign,
  // "1.234" would otherwise be read as 1234; this way it is reported as not a number.
  numbers.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
  return numbers;
}

QString ReceiverOptionsDialog::WriteNumber(double value) const {
  // Fifteen digits hide the rounding error of binary fractions: 0.57 * 100 gives 56.99999999999999
  // and is written as 57.
  return NumberLocale().toString(value, 'g', 15);
}

std::optional<double> ReceiverOptionsDialog::ParseNumber(const QString& text) const {
  bool ok = false;
  const double value = NumberLocale().toDouble(text, &ok);
  // QLocale also reads "inf" and "nan" as numbers. NaN would pass the clamp in TrackBarPosition
  // unchanged and make its conversion to int undefined.
  if (ok && std::isfinite(value))
    return value;
  return std::nullopt;
}

void ReceiverOptionsDialog::ShowNotANumber(const QString& text) {
  errorDisplay_(tr("'%1' は浮動小数点数ではありません").arg(text));
}

// For the handlers that report at once; CopyBack uses ParseNumber instead, to emit its signal
// before the error appears.
std::optional<double> ReceiverOptionsDialog::ReadNumber(const QLineEdit* edit) {
  const auto value = ParseNumber(edit->text());
  if (!value)
    ShowNotANumber(edit->text());
  return value;
}

// A text that is not a number leaves the bar where it is. One that rounds to the bar's present
// position sends no valueChanged and stays as typed: with the bar at 9346, 93.456 remains.
void ReceiverOptionsDialog::Edit1Change() {
  if (const auto percent = ReadNumber(edit1_)) {
    trackBar1_->setValue(
        TrackBarPosition(*percent, kTrackBar1PerPercent, kTrackBar1Min, kTrackBar1Max));
  }
}

// 82.5 goes to position 82500. 95 is held at 90000, and if the bar has to move there, the text
// becomes 90.
void ReceiverOptionsDialog::Edit2Change() {
  if (const auto degrees = ReadNumber(edit2_)) {
    trackBar2_->setValue(
        TrackBarPosition(*degrees, kTrackBar2PerDegree, kTrackBar2Min, kTrackBar2Max));
  }
}

// Starts no loop, since setText does not run Edit1Change.
void ReceiverOptionsDialog::TrackBar1Change() {
  edit1_->setText(WriteNumber(trackBar1_->value() / kTrackBar1PerPercent));
}

void ReceiverOptionsDialog::TrackBar2Change() {
  edit2_->setText(WriteNumber(trackBar2_->value() / kTrackBar2PerDegree));
}

void ReceiverOptionsDialog::SpinEdit1Change() {
  // Integer division counts whole bytes: 1919 bits show as 239 bytes.
  label3_->setText(QStringLiteral("(%1 bytes)").arg(spinEdit1_->Value() / 8));
}

void ReceiverOptionsDialog::UpdateButton1() {
  // Asks about the controls' present values, not the loaded ones. A missing LED is named before a
  // held port, because stopping the reception would not help there. During a test the button is
  // disabled without a reason.
  const bool hasLed = !ledTestAvailable_ || ledTestAvailable_(spinEdit2_->Value(), DeviceText());
  button1_->setEnabled(!portOpen_ && !ledTestRunning_ && hasLed);
  const QString why =
      !hasLed     ? tr("このデバイスにはLEDがありません。")
      : portOpen_ ? tr("受信中は LED テストを使えません。受信を止めてから開き直してください。")
                  : QString();
  button1_->setToolTip(why);
  button1_->setAccessibleDescription(why);
}

void ReceiverOptionsDialog::UpdateDevicePlaceholder() {
  // The empty device makes this the path that the port number alone leads to, shown while the
  // device box is empty.
  deviceBox_->lineEdit()->setPlaceholderText(
      QString::fromStdString(PortDevicePath(spinEdit2_->Value(), {})));
}

std::string ReceiverOptionsDialog::DeviceText() const {
  // A box of blanks counts as empty after trimming. A text that code page 932 cannot hold falls
  // back to the loaded device.
  return ToCp932(deviceBox_->currentText().trimmed()).value_or(opened_.SerialDevice);
}

void ReceiverOptionsDialog::Button1Click() {
  // With nobody connected to the signal, LedFlashFinished would never come and the button would
  // stay disabled.
  if (ledTestRunning_ ||
      !isSignalConnected(QMetaMethod::fromSignal(&ReceiverOptionsDialog::LedFlashRequested)))
    return;
  // Set before the signal, because a directly connected slot may call LedFlashFinished before emit
  // returns; setting it afterwards would leave the test marked as running.
  ledTestRunning_ = true;
  UpdateButton1();
  emit LedFlashRequested(spinEdit2_->Value(), DeviceText());
}

void ReceiverOptionsDialog::LedFlashFinished(const QString& error) {
  // Cleared before the error is shown, so the button does not wait for the display to return.
  ledTestRunning_ = false;
  UpdateButton1();
  if (!error.isEmpty())
    errorDisplay_(error);
}

void ReceiverOptionsDialog::CopyBack() {
  // A number typed beyond a box's limits is brought to the limit on OK too, as it would be
  // had the box lost the focus: a comparison longer than the signal has no meaning.
  for (SpinEdit* box : {spinEdit1_, spinEdit2_, spinEdit3_})
    box->SetValue(box->Value());
  // Fields that are not reached below keep the values they were loaded with.
  ReceiveOptions options = opened_;
  options.MatchLength = spinEdit1_->Value();
  options.COMPort = spinEdit2_->Value();
  options.SerialDevice = DeviceText();
  options.ResvThrough = spinEdit3_->Value();
  // The copy stops at a text that is not a number; what came before it stays copied.
  const QString percentText = edit1_->text();
  const auto percent = ParseNumber(percentText);
  // With "abc" as the percentage, the length, port, device and through time are the new ones,
  // while both thresholds and the safe match switch stay as loaded.
  if (!percent) {
    emit OptionsAccepted(options);
    ShowNotANumber(percentText);
    return;
  }
  options.MatchThreshold = *percent / 100;
  options.SafeMatch = checkBox1_->isChecked();
  // Held in a copy, since a slot of OptionsAccepted could refill the box before the error names
  // its text.
  const QString degreesText = edit2_->text();
  // A bad angle costs only the angle: the match threshold and the switch are already copied.
  const auto degrees = ParseNumber(degreesText);
  if (degrees)
    options.SafeMatchThreshold = *degrees;
  emit OptionsAccepted(options);
  if (!degrees)
    ShowNotANumber(degreesText);
}

}  // namespace velmora
