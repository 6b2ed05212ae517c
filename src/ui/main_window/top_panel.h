#pragma once

#include <QFrame>
#include <QPixmap>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace velmora {

class AnimationBox;
class ReceiveLamp;
class StatusLamp;

// The main window's top panel: the recorder's address with its "..." button, "コマンドスキャン",
// the four check boxes, the status area (animation, status lamp, receive lamp) and the
// reception toggle "リモコン受信開始" with its "..." button. Its colour and the picture at its
// right edge are the user's (the appearance settings); a double click on it is told.
class TopPanel final : public QFrame {
  Q_OBJECT

 public:
  explicit TopPanel(QWidget* parent = nullptr);

  QLineEdit* AddressEdit() const { return address_; }
  QToolButton* AddressOptionsButton() const { return addressOptions_; }
  QPushButton* ScanButton() const { return scan_; }
  QCheckBox* ResetCommandsBox() const { return resetCommands_; }
  QCheckBox* ExclusiveModeBox() const { return exclusiveMode_; }
  QCheckBox* TunerShareBox() const { return tunerShare_; }
  QCheckBox* ShowPopupBox() const { return showPopup_; }
  AnimationBox* Animation() const { return animation_; }
  StatusLamp* Status() const { return statusLamp_; }
  ReceiveLamp* Receive() const { return receiveLamp_; }
  QPushButton* ReceptionButton() const { return reception_; }
  QToolButton* ReceiverOptionsButton() const { return receiverOptions_; }

  void SetColour(const QColor& colour);
  // A null picture hides it.
  void SetPicture(const QPixmap& picture);
  const QPixmap& Picture() const { return picture_; }

 signals:
  void DoubleClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  QLineEdit* address_;
  QToolButton* addressOptions_;
  QPushButton* scan_;
  QCheckBox* resetCommands_;
  QCheckBox* exclusiveMode_;
  QCheckBox* tunerShare_;
  QCheckBox* showPopup_;
  AnimationBox* animation_;
  StatusLamp* statusLamp_;
  ReceiveLamp* receiveLamp_;
  QPushButton* reception_;
  QToolButton* receiverOptions_;
  QColor colour_;
  QPixmap picture_;
};

}  // namespace velmora
