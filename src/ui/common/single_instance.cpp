#include "ui/common/single_instance.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QThread>

namespace velmora {

namespace {

constexpr QByteArrayView kRequest = "front\n";
constexpr QByteArrayView kAnswer = "ok\n";
// A running program answers from its event loop, at once unless it is busy.
constexpr int kAnswerWaitMs = 5000;
constexpr int kRetryMs = 100;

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
  connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::Answer);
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
  // The lock keeps every other program of this file away, so a socket still there is stale.
  QLocalServer::removeServer(socketPath_);
  return server_.listen(socketPath_);
}

void SingleInstance::Answer() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (!socket->canReadLine())
        return;
      if (socket->readLine() == kRequest) {
        emit FrontRequested();
        socket->write(kAnswer.data(), kAnswer.size());
      }
      socket->disconnectFromServer();
    });
  }
}

}  // namespace velmora
