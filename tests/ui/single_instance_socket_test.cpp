// The listening side of the single-instance socket under what a crowded or hostile machine
// does to it; the clients are raw sockets of this process, served by its own event loop.
#include "ui/program/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

namespace velmora {

namespace {

// A non-blocking client connection, or -1 when the socket would not take it now.
int Connect(const QString& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray name = QFile::encodeName(path);
  std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()) + 1);
  if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// True once the server has closed `fd`, within `timeoutMs` of this thread's event loop.
bool ClosedByServer(int fd, int timeoutMs) {
  const QDeadlineTimer deadline(timeoutMs);
  while (!deadline.hasExpired()) {
    char byte = 0;
    const ssize_t count = recv(fd, &byte, 1, 0);
    if (count == 0 || (count < 0 && errno != EAGAIN))
      return true;
    QTest::qWait(10);
  }
  return false;
}

// A later start's request, answered by this thread's event loop: the answer, or "" when none
// came within five seconds. Like a later start, it tries again while the socket's queue is
// full (of connections that were closed but not yet taken off it).
std::string AskFront(const QString& path) {
  const QDeadlineTimer deadline(5000);
  int fd = Connect(path);
  while (fd < 0 && !deadline.hasExpired()) {
    QTest::qWait(10);
    fd = Connect(path);
  }
  if (fd < 0 || send(fd, "front\n", 6, MSG_NOSIGNAL) != 6) {
    if (fd >= 0)
      close(fd);
    return {};
  }
  std::string answer;
  while (answer.find('\n') == std::string::npos && !deadline.hasExpired()) {
    char buffer[16];
    const ssize_t count = recv(fd, buffer, sizeof buffer, 0);
    if (count > 0)
      answer.append(buffer, static_cast<std::size_t>(count));
    else if (count == 0 || errno != EAGAIN)
      break;
    else
      QTest::qWait(10);
  }
  close(fd);
  return answer;
}

int OpenDescriptors() {
  return static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files).size());
}

}  // namespace

class SingleInstanceSocketTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QVERIFY(folder_.isValid());
    path_ = folder_.filePath(QStringLiteral("instance.socket"));
    instance_ = std::make_unique<SingleInstance>(path_);
    QVERIFY(instance_->Listen());
  }
  void cleanup() { instance_.reset(); }

  void AnswersARequestAndComesToTheFront() {
    QSignalSpy front(instance_.get(), &SingleInstance::FrontRequested);
    QCOMPARE(AskFront(path_), std::string("ok\n"));
    QCOMPARE(front.size(), 1);
  }

  void ARequestWithoutALineEndIsCutOffUnread() {
    QSignalSpy front(instance_.get(), &SingleInstance::FrontRequested);
    const int fd = Connect(path_);
    QVERIFY(fd >= 0);
    // Up to 64 MB as fast as the socket takes them: the program must end the connection long
    // before, holding no more than a request's worth.
    const std::vector<char> chunk(64 * 1024, 'x');
    std::size_t sent = 0;
    bool cutOff = false;
    const QDeadlineTimer deadline(10000);
    while (sent < (std::size_t{64} << 20) && !deadline.hasExpired()) {
      const ssize_t count = send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
      if (count > 0) {
        sent += static_cast<std::size_t>(count);
      } else if (errno == EAGAIN) {
        QTest::qWait(5);
      } else {
        cutOff = true;  // EPIPE or ECONNRESET: the other side has closed
        break;
      }
    }
    close(fd);
    QVERIFY2(cutOff, qPrintable(QStringLiteral("%1 bytes taken").arg(sent)));
    QVERIFY2(sent < (std::size_t{1} << 20), qPrintable(QString::number(sent)));
    QCOMPARE(front.size(), 0);
    QTRY_COMPARE(instance_->OpenConnections(), 0);
    QCOMPARE(AskFront(path_), std::string("ok\n"));
  }

  void AConnectionThatDoesNotAskIsClosedAfterASecond() {
    const int silent = Connect(path_);
    QVERIFY(silent >= 0);
    QTRY_COMPARE(instance_->OpenConnections(), 1);
    QVERIFY(!ClosedByServer(silent, 500));
    QVERIFY(ClosedByServer(silent, 5000));
    close(silent);
    QTRY_COMPARE(instance_->OpenConnections(), 0);
  }

  void IdleConnectionsWithoutDescriptorsLeftDoNotMakeItDeaf() {
    // Connections wait while this process has not a descriptor left to accept them with.
    std::vector<int> idle;
    for (int i = 0; i < 40; ++i) {
      const int fd = Connect(path_);
      if (fd >= 0)
        idle.push_back(fd);
    }
    QVERIFY(idle.size() >= 8);
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit none = saved;
    none.rlim_cur = static_cast<rlim_t>(OpenDescriptors());
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &none), 0);
    QTest::qWait(300);
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &saved), 0);
    QVERIFY(instance_->Listening());
    struct stat info {};
    QCOMPARE(lstat(QFile::encodeName(path_).constData(), &info), 0);

    // Served a few at a time, each closed after its second; a later start gets its answer.
    QVERIFY(instance_->OpenConnections() <= SingleInstance::kMaxConnections);
    for (const int fd : idle)
      close(fd);
    QCOMPARE(AskFront(path_), std::string("ok\n"));
    QTRY_COMPARE_WITH_TIMEOUT(instance_->OpenConnections(), 0, 10000);
  }

  void ManyIdleConnectionsAreServedAFewAtATime() {
    std::vector<int> idle;
    for (int i = 0; i < 12; ++i)
      idle.push_back(Connect(path_));
    QTRY_COMPARE(instance_->OpenConnections(), SingleInstance::kMaxConnections);
    QTest::qWait(200);
    QCOMPARE(instance_->OpenConnections(), SingleInstance::kMaxConnections);
    // After their second the first ones go, and the waiting ones are taken.
    QTRY_VERIFY_WITH_TIMEOUT(ClosedByServer(idle.back(), 10), 5000);
    for (const int fd : idle)
      close(fd);
    QCOMPARE(AskFront(path_), std::string("ok\n"));
  }

  void ASocketFileThatWentIsMadeAgain_data() {
    QTest::addColumn<bool>("replaced");
    QTest::addRow("removed") << false;
    QTest::addRow("replaced by a file") << true;
  }
  void ASocketFileThatWentIsMadeAgain() {
    QFETCH(bool, replaced);
    const QByteArray path = QFile::encodeName(path_);
    QCOMPARE(unlink(path.constData()), 0);
    if (replaced) {
      QFile file(path_);
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
          struct stat info {};
          return lstat(path.constData(), &info) == 0 && S_ISSOCK(info.st_mode);
        }(),
        5000);
    QCOMPARE(AskFront(path_), std::string("ok\n"));
  }

 private:
  QTemporaryDir folder_;
  QString path_;
  std::unique_ptr<SingleInstance> instance_;
};

}  // namespace velmora

QTEST_MAIN(velmora::SingleInstanceSocketTest)
#include "single_instance_socket_test.moc"
