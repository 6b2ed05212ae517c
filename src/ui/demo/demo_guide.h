#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

// The first steps of the demonstration, beside the main window: learn a button of the
// virtual remote into a channel, press it again and see the recorder change channel, find
// which commands a button matches. The user closes it when done.
class DemoGuide final : public QWidget {
  Q_OBJECT

 public:
  // Opens an address in the user's browser; false when no browser could be started.
  using BrowserOpener = std::function<bool(const QUrl&)>;

  // `recorderStatePage`: the recorder simulator's page of what it is doing. Without an
  // opener the desktop's own (QDesktopServices) is used.
  explicit DemoGuide(const QString& recorderStatePage, QWidget* parent = nullptr,
                     BrowserOpener opener = {});

  // The button of the virtual remote last pressed, to show what happened.
  void NotePress(const QString& name);

  QLineEdit* AddressEdit() const { return address_; }
  QPushButton* CopyButton() const { return copy_; }
  QLabel* BrowserNote() const { return browserNote_; }
  // What a click on the link to the recorder's state does.
  void OpenRecorderStatePage();

 private:
  BrowserOpener opener_;
  QLineEdit* address_;
  QPushButton* copy_;
  QLabel* browserNote_;
  QLabel* lastPress_;
};

}  // namespace velmora
