#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace velmora {

// One running desktop program per settings file. The program that holds the file listens on
// the file's socket (InstanceSocketPath); a later start on the same file asks it to come to
// the front and ends, instead of fighting over the serial port and the settings file.
class SingleInstance final : public QObject {
  Q_OBJECT

 public:
  // An empty `socketPath` disables both sides: every start runs on its own.
  explicit SingleInstance(QString socketPath, QObject* parent = nullptr);

  // Asks the program listening on the socket to come to the front. True once it has answered
  // that it did; false when nobody listens, or nobody did within `waitMs` (a program that
  // started a moment before may still be on its way to listening).
  bool HandOver(int waitMs = 0);
  // Listens for later starts; a socket left by a program that crashed is replaced. Only the
  // holder of the settings file's lock may listen. False when it cannot.
  bool Listen();

 signals:
  void FrontRequested();

 private:
  void Answer();

  QString socketPath_;
  QLocalServer server_;
};

}  // namespace velmora
