#pragma once

#include <QWidget>

class QLabel;

namespace velmora {

// The first steps of the demonstration, beside the main window: learn a button of the
// virtual remote into a channel, press it again and see the recorder change channel, find
// which commands a button matches. The user closes it when done.
class DemoGuide final : public QWidget {
  Q_OBJECT

 public:
  // `recorderStatePage`: the recorder simulator's page of what it is doing.
  explicit DemoGuide(const QString& recorderStatePage, QWidget* parent = nullptr);

  // The button of the virtual remote last pressed, to show what happened.
  void NotePress(const QString& name);

 private:
  QLabel* lastPress_;
};

}  // namespace velmora
