#include "ui/program/single_instance.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QThread>

#include <unistd.h>

#include <algorithm>

namespace velmora {

namespace {

constexpr QByteArrayView kRequest = "front\n";
constexpr QByteArrayView kAnswer = "ok\n";
// A running program answers from its event loop, at once unless it is busy.
constexpr int kAnswerWaitMs = 5000;
constexpr int kRetryMs = 100;
// Out of descriptors, accepting waits this long; failing to listen, this long and then twice
// as long each time, up to the last.
constexpr int kAcceptPauseMs = 100;
constexpr int kFirstRelistenMs = 250;
constexpr int kLastRelistenMs = 30000;

bool AskOnce(const QString& path) {
  QLocalSocket socket;
  socket.connectToServer(path);
  if (!socket.waitForConnected(kAnswerWaitMs))
    return false;
  socket.write(kRequest.data(), kRequest.size());
  if (!socket.waitForBytesWritten(kAnswerWaitMs))
    return false;
  QByteArray answer;
  const QDeadlineTimer deadline(kAnswerWaitMs);
  while (!answer.endsWith('\n') && socket.waitForReadyRead(int(deadline.remainingTime())))
    answer += socket.readAll();
  return answer == kAnswer;
}

}  // namespace

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent), socketPath_(std::move(socketPath)) {
  retryTimer_.setSingleShot(true);
  connect(&fileWatcher_, &QFileSystemWatcher::fileChanged, this, &SingleInstance::CheckSocketFile);
}

SingleInstance::~SingleInstance() {
  // The connections end before the listener: none of them may find it half gone.
  delete notifier_;
  notifier_ = nullptr;
  qDeleteAll(findChildren<QLocalSocket*>(Qt::FindDirectChildrenOnly));
}

bool SingleInstance::HandOver(int waitMs) {
  if (socketPath_.isEmpty())
    return false;
  const QDeadlineTimer deadline(waitMs);
  for (;;) {
    if (AskOnce(socketPath_))
      return true;
    if (deadline.hasExpired())
      return false;
    QThread::msleep(kRetryMs);
  }
}

bool SingleInstance::Listen() {
  if (socketPath_.isEmpty())
    return false;
  delete notifier_;
  notifier_ = nullptr;
  if (!fileWatcher_.files().isEmpty())
    fileWatcher_.removePaths(fileWatcher_.files());
  retryTimer_.disconnect();
  if (!listener_.Listen(QFile::encodeName(socketPath_).toStdString())) {
    retryMs_ = retryMs_ == 0 ? kFirstRelistenMs : std::min(2 * retryMs_, kLastRelistenMs);
    connect(&retryTimer_, &QTimer::timeout, this, &SingleInstance::Relisten);
    retryTimer_.start(retryMs_);
    return false;
  }
  retryMs_ = 0;
  notifier_ = new QSocketNotifier(listener_.Fd(), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &SingleInstance::AcceptWaiting);
  // Told when the file is removed (a cleaner of the folder) or replaced; costs nothing idle.
  fileWatcher_.addPath(socketPath_);
  return true;
}

void SingleInstance::Relisten() {
  Listen();
}

void SingleInstance::CheckSocketFile() {
  if (!listener_.SocketFileIsOurs())
    Relisten();
}

void SingleInstance::AcceptWaiting() {
  if (!notifier_)
    return;
  while (connections_ < kMaxConnections) {
    int fd = -1;
    switch (listener_.Accept(fd)) {
      case InstanceListener::Accepted::kConnection:
        Serve(fd);
        break;
      case InstanceListener::Accepted::kNone:
        return;
      case InstanceListener::Accepted::kOutOfDescriptors:
        // The waiting connection stays queued; the socket would wake this up at once again.
        notifier_->setEnabled(false);
        retryTimer_.disconnect();
        connect(&retryTimer_, &QTimer::timeout, this, [this] {
          if (notifier_)
            notifier_->setEnabled(true);
          AcceptWaiting();
        });
        retryTimer_.start(kAcceptPauseMs);
        return;
      case InstanceListener::Accepted::kFailed:
        Relisten();
        return;
    }
  }
  // Enough served at once: the others wait in the socket's queue until one has ended.
  notifier_->setEnabled(false);
}

void SingleInstance::Serve(int fd) {
  auto* socket = new QLocalSocket(this);
  if (!socket->setSocketDescriptor(fd)) {
    ::close(fd);
    delete socket;
    return;
  }
  ++connections_;
  // Never more than a request's worth held: a sender without a line end is cut off below.
  socket->setReadBufferSize(kMaxRequestLength);
  connect(socket, &QObject::destroyed, this, &SingleInstance::ConnectionEnded);
  connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
  connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Answer(socket); });
  QTimer::singleShot(kRequestTimeoutMs, socket, [socket] {
    socket->abort();
    socket->deleteLater();
  });
}

void SingleInstance::Answer(QLocalSocket* socket) {
  if (!socket->canReadLine()) {
    if (socket->bytesAvailable() >= kMaxRequestLength) {
      socket->abort();
      socket->deleteLater();
    }
    return;
  }
  if (socket->readLine(kMaxRequestLength + 1) == kRequest) {
    emit FrontRequested();
    socket->write(kAnswer.data(), kAnswer.size());
  }
  socket->disconnectFromServer();
}

void SingleInstance::ConnectionEnded() {
  --connections_;
  if (notifier_ && !notifier_->isEnabled() && !retryTimer_.isActive()) {
    notifier_->setEnabled(true);
    AcceptWaiting();
  }
}

}  // namespace velmora
