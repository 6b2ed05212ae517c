/*
 * Small loopback networking helpers built directly on POSIX sockets: port picking, waiting for a
 * listener, a one-shot GET and a scripted recording server. The server runs Serve on its own
 * thread, which polls a wake pipe, the listener and the open connections, and answers each
 * complete request head. Only the recorded requests are shared with other threads while it runs,
 * under the mutex. The destructor writes to the pipe to end the loop.
 */
#include "support/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>

namespace velmora::testing {
namespace {

sockaddr_in LoopbackAddress(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

sockaddr* AsSockaddr(sockaddr_in& address) {
  return reinterpret_cast<sockaddr*>(&address);
}

int ConnectTo(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = LoopbackAddress(port);
  if (connect(fd, AsSockaddr(address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a peer that has gone
// into an error return instead of a SIGPIPE that would end the test program. Errors are not
// reported; a caller notices them by the answer that does not come.
void SendAll(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0)
      return;
    sent += static_cast<std::size_t>(n);
  }
}

}  // namespace

int FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = LoopbackAddress(0);
  if (bind(fd, AsSockaddr(address), sizeof address) != 0) {
    close(fd);
    throw std::runtime_error("cannot bind a loopback port");
  }
  // Binding to port 0 lets the kernel choose; getsockname writes the chosen port over the 0 in the
  // address.
  socklen_t size = sizeof address;
  getsockname(fd, AsSockaddr(address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

bool WaitForListener(int port, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    const int fd = ConnectTo(port);
    if (fd >= 0) {
      close(fd);
      return true;
    }
    usleep(20000);
  }
  return false;
}

RawAnswer RawGet(int port, const std::string& target,
                 const std::vector<std::string>& extraHeaderLines) {
  // Status 0 in this default answer is what the caller gets when the connection fails or the reply
  // is not a complete HTTP head.
  RawAnswer answer;
  const int fd = ConnectTo(port);
  if (fd < 0)
    return answer;
  std::string request = "GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port) +
                        "\r\nConnection: close\r\n";
  for (const std::string& line : extraHeaderLines)
    request += line + "\r\n";
  SendAll(fd, request + "\r\n");
  std::string data;
  char buffer[8192];
  ssize_t n = 0;
  // The end of the body is the peer closing the connection, which the request asks for; no length
  // header is looked at.
  while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0)
    data.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  const std::size_t headEnd = data.find("\r\n\r\n");
  if (headEnd == std::string::npos || data.compare(0, 5, "HTTP/") != 0)
    return answer;
  // In "HTTP/1.0 200 OK" the first space is at index 8, so atoi starts at "200" and stops at the
  // next space.
  answer.status = std::atoi(data.c_str() + data.find(' ') + 1);
  std::size_t line = data.find("\r\n") + 2;
  // The last header's CR LF is the first half of the blank line, so its end equals headEnd and the
  // next start, headEnd + 2, ends the loop.
  while (line < headEnd) {
    const std::size_t end = data.find("\r\n", line);
    const std::string header = data.substr(line, end - line);
    const std::size_t colon = header.find(':');
    if (colon != std::string::npos) {
      std::size_t value = colon + 1;
      while (value < header.size() && header[value] == ' ')
        ++value;
      answer.headers.emplace_back(header.substr(0, colon), header.substr(value));
    }
    line = end + 2;
  }
  answer.body = data.substr(headEnd + 4);
  return answer;
}

RawCaptureServer::RawCaptureServer(std::vector<std::string> rawAnswers)
    : answers_(std::move(rawAnswers)) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = LoopbackAddress(0);
  if (bind(listener_, AsSockaddr(address), sizeof address) != 0 || listen(listener_, 8) != 0) {
    throw std::runtime_error("cannot listen on loopback");
  }
  socklen_t size = sizeof address;
  getsockname(listener_, AsSockaddr(address), &size);
  port_ = ntohs(address.sin_port);
  if (pipe(wake_) != 0)
    throw std::runtime_error("pipe failed");
  // Started last, because Serve reads the listener, the pipe and the answers without a lock.
  thread_ = std::thread([this] { Serve(); });
}

RawCaptureServer::~RawCaptureServer() {
  const char byte = 1;
  (void)!write(wake_[1], &byte, 1);
  // The join comes before the closes, so that no descriptor is closed while the thread may still
  // poll it.
  thread_.join();
  close(listener_);
  close(wake_[0]);
  close(wake_[1]);
}

std::vector<std::string> RawCaptureServer::Requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

void RawCaptureServer::Serve() {
  std::map<int, std::string> connections;  // descriptor -> bytes not yet taken
  std::size_t next = 0;
  while (true) {
    // Rebuilt each round: index 0 is the wake pipe, 1 the listener, 2 onwards the connections. A
    // connection accepted in this round is first polled in the next. The loop below walks this
    // list and not the map, so erasing from the map does not disturb it.
    std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
    for (const auto& entry : connections)
      fds.push_back({entry.first, POLLIN, 0});
    if (poll(fds.data(), fds.size(), -1) < 0)
      continue;
    if (fds[0].revents != 0)
      break;
    if (fds[1].revents & POLLIN) {
      const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0)
        connections[fd];
    }
    for (std::size_t i = 2; i < fds.size(); ++i) {
      if (fds[i].revents == 0)
        continue;
      const int fd = fds[i].fd;
      char buffer[4096];
      const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) {
        close(fd);
        connections.erase(fd);
        continue;
      }
      std::string& pending = connections[fd];
      pending.append(buffer, static_cast<std::size_t>(n));
      std::size_t end = 0;
      bool closeIt = false;
      // One recv may bring half a head or several heads at once. Complete ones are answered in
      // turn, and a remainder waits in pending for more bytes.
      while ((end = pending.find("\r\n\r\n")) != std::string::npos) {
        {
          const std::lock_guard lock(mutex_);
          requests_.push_back(pending.substr(0, end + 2));
        }
        pending.erase(0, end + 4);
        // With two scripted answers, the third request has next = 2, which is clamped to index 1.
        // The list needs at least one answer for this index to exist.
        const std::string& answer = answers_[std::min(next, answers_.size() - 1)];
        ++next;
        SendAll(fd, answer);
        closeIt = closeIt || answer.find("Connection: close") != std::string::npos;
      }
      // Closing waits until the inner loop is done, since pending refers to the map entry erased
      // here.
      if (closeIt) {
        close(fd);
        connections.erase(fd);
      }
    }
  }
  for (const auto& entry : connections)
    close(entry.first);
}

}  // namespace velmora::testing
