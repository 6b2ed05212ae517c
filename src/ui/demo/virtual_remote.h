#pragma once

#include <QLocalSocket>
#include <QWidget>

#include <random>

namespace velmora {

// A remote control on the screen for the demonstration: each button sends its own signal
// through the device simulator's control socket, with a few random bits flipped as a real
// remote's signal would vary, so that matching is seen doing its work. The window never
// takes the keyboard focus (holding Ctrl on the command list must keep learning on while a
// button is clicked). The keypad's keys press the buttons from anywhere in the program: they
// are taken before the window that has the focus sees them.
class VirtualRemote final : public QWidget {
  Q_OBJECT

 public:
  explicit VirtualRemote(QString controlSocket, QWidget* parent = nullptr);
  ~VirtualRemote() override;

  // Presses the simulator's button `name` ("ch1", "vol+", ...).
  void Press(const QString& name);

 signals:
  // A button was pressed; `label` names it as the remote shows it ("1", "音量アップ").
  void Pressed(const QString& label);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString controlSocket_;
  QLocalSocket socket_;
  std::mt19937 random_;
};

}  // namespace velmora
