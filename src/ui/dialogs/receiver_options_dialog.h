#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/dialogs/receive_options.h"
#include "ui/widgets/error_box.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace velmora {

class SpinEdit;

// "リモコン受信オプション": the receiver link's settings. Created once and reused, so its
// controls keep their state between openings; in particular a threshold's text is rewritten
// only when its track bar moves.
//
// Numbers are read and written as the user's locale writes them. The LED flash test runs
// elsewhere: the dialog asks for it with LedFlashRequested and stays usable, its button
// disabled, until LedFlashFinished brings the outcome.
class ReceiverOptionsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ReceiverOptionsDialog(QWidget* parent = nullptr);

  // Errors go to the application's error box unless this says otherwise.
  void SetErrorDisplay(ErrorDisplay display);
  // The devices the device list offers (serial ports and kernel IR devices), asked at every
  // opening.
  void SetDeviceLister(std::function<std::vector<std::string>()> lister);
  // Whether the device that a port number and a device text (code page 932) name has an LED
  // to flash: asked whenever they change. Without it every device has one.
  void SetLedTestAvailability(
      std::function<bool(int comPort, const std::string& serialDevice)> available);

  // The options into the controls, then the dialog shown window-modal (no nested event
  // loop). An OK reports the edited options through OptionsAccepted; Cancel reports nothing.
  // `portOpen`: the receive loop holds the port, so neither the port nor the test can be
  // changed or run while the dialog is open.
  void Open(const ReceiveOptions& options, bool portOpen);
  // The options into the controls alone (what Open does before showing).
  void LoadOptions(const ReceiveOptions& options, bool portOpen);

  // The outcome of a requested LED flash test: empty on success, else the error to show
  // (a port that cannot be opened, a device that vanished).
  void LedFlashFinished(const QString& error);

  // The handlers between the threshold texts and their track bars.
  void Edit1Change();
  void Edit2Change();
  void TrackBar1Change();
  void TrackBar2Change();
  void SpinEdit1Change();

 signals:
  // After OK, once the dialog has closed. When a threshold's text is not a number the
  // options are copied up to it, reported, and the error is shown after this.
  void OptionsAccepted(const velmora::ReceiveOptions& options);
  // "LED Flash Test": the port number and the device (code page 932, as the setting) of the
  // controls, before OK. LedFlashFinished must follow.
  void LedFlashRequested(int comPort, const std::string& serialDevice);

 public:
  void setVisible(bool visible) override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildLayout();
  void Button1Click();
  void CopyBack();
  void UpdateButton1();
  void UpdateDevicePlaceholder();
  // A threshold's text as a number in the user's locale, or nothing.
  std::optional<double> ParseNumber(const QString& text) const;
  void ShowNotANumber(const QString& text);
  // The text of `edit` as a number, or nothing after the error has been shown.
  std::optional<double> ReadNumber(const QLineEdit* edit);
  QString WriteNumber(double value) const;
  QLocale NumberLocale() const;
  std::string DeviceText() const;

  SpinEdit* spinEdit2_;
  QComboBox* deviceBox_;
  QPushButton* button1_;
  SpinEdit* spinEdit1_;
  QLabel* label3_;
  QLineEdit* edit1_;
  QSlider* trackBar1_;
  QCheckBox* checkBox1_;
  QLineEdit* edit2_;
  QSlider* trackBar2_;
  SpinEdit* spinEdit3_;
  QPushButton* bitBtn1_;
  QPushButton* bitBtn2_;

  ErrorDisplay errorDisplay_;
  std::function<std::vector<std::string>()> deviceLister_;
  std::function<bool(int, const std::string&)> ledTestAvailable_;
  ReceiveOptions opened_;
  bool portOpen_ = false;
  bool ledTestRunning_ = false;
};

}  // namespace velmora
