#pragma once

#include <QMenu>

#include <functional>

class QAbstractItemView;

namespace velmora {

class CommandTableModel;

// The command list's context menu: "送信" transmits the row's learned signal through the
// device. It is offered only while reception is off (reception holds the port) and the row
// holds a learned signal. "キャプチャから学習..." learns the row's signal from a recording of the
// remote, offered on any row. "リモコンを取り込む..." reads a remote's file and proposes its
// buttons for rows, offered with or without a row.
class CommandListMenu final : public QMenu {
  Q_OBJECT

 public:
  CommandListMenu(const CommandTableModel& model, QWidget* parent = nullptr);

  // Whether reception is off now: asked each time the menu opens.
  std::function<bool()> ReceptionOff;

  // Opens the menu where `view` asks for its context menu, for the row under the pointer.
  void AttachTo(QAbstractItemView* view);
  // Makes the menu's items fit `row` (-1: none), as opening the menu over it does.
  void Prepare(int row);
  QAction* SendAction() const { return send_; }
  QAction* LearnFromCaptureAction() const { return learnFromCapture_; }
  QAction* ImportRemoteAction() const { return importRemote_; }

 signals:
  void SendRequested(int row);
  void LearnFromCaptureRequested(int row);
  void ImportRemoteRequested();

 private:
  const CommandTableModel& model_;
  QAction* send_;
  QAction* learnFromCapture_;
  QAction* importRemote_;
  int row_ = -1;
};

}  // namespace velmora
