#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include "platform/process/instance_listener.h"

class QLocalSocket;
class QSocketNotifier;

namespace velmora {

// One running desktop program per settings file. The program that holds the file listens on
// the file's socket (InstanceSocketPath); a later start on the same file asks it to come to
// the front and ends, instead of fighting over the serial port and the settings file.
//
// Whoever can reach the socket can connect, so the listening side holds out against what a
// crowded or hostile machine does to it: a request longer than a line is cut off, a
// connection that has not asked within a second is closed, only a few connections are served
// at once (the rest wait in the socket's queue, costing the program no descriptor), a lack of
// descriptors pauses accepting instead of ending it, and a socket file that was removed or
// replaced is made again.
class SingleInstance final : public QObject {
  Q_OBJECT

 public:
  // The longest request taken; "front" is all there is.
  static constexpr qint64 kMaxRequestLength = 64;
  // How long a connection may take to ask.
  static constexpr int kRequestTimeoutMs = 1000;
  // Connections served at once.
  static constexpr int kMaxConnections = 8;

  // An empty `socketPath` disables both sides: every start runs on its own.
  explicit SingleInstance(QString socketPath, QObject* parent = nullptr);
  ~SingleInstance() override;

  // Asks the program listening on the socket to come to the front. True once it has answered
  // that it did; false when nobody listens, or nobody did within `waitMs` (a program that
  // started a moment before may still be on its way to listening).
  bool HandOver(int waitMs = 0);
  // Listens for later starts; a socket left by a program that crashed is replaced. Only the
  // holder of the settings file's lock may listen. False when it cannot now (it keeps trying).
  bool Listen();
  bool Listening() const { return listener_.Listening(); }
  // Connections being served now.
  int OpenConnections() const { return connections_; }

 signals:
  void FrontRequested();

 private:
  void AcceptWaiting();
  void Serve(int fd);
  void Answer(QLocalSocket* socket);
  void ConnectionEnded();
  // Listens anew after the socket file went or the socket failed; retries later when it cannot.
  void Relisten();
  void CheckSocketFile();

  QString socketPath_;
  InstanceListener listener_;
  QSocketNotifier* notifier_ = nullptr;
  QFileSystemWatcher fileWatcher_;
  // Accepting again once descriptors may be free, or listening again once it may succeed.
  QTimer retryTimer_;
  int retryMs_ = 0;
  int connections_ = 0;
};

}  // namespace velmora
