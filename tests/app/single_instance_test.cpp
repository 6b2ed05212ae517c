#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/desktop_program.h"
#include "platform/process/instance_socket.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Two starts of velmora-remote on one settings file, as one user's would be.
using SingleInstanceTest = testing::DesktopProgramTest;

TEST_F(SingleInstanceTest, ASecondStartOnTheSameFileBringsTheFirstToTheFrontAndEnds) {
  const auto first = Start({"--settings", PathOf("settings/tv.ini")});
  const Window window = WaitForMainWindow();
  ASSERT_NE(window, 0U) << "the first start shows no window";
  // Another program's window covers it.
  const Window other = display_.CreateWindow("Other", true);
  display_.Raise(other);
  ASSERT_EQ(FrontWindow(other, std::chrono::seconds(5)), other);

  // The same file under another spelling: it meets the running program.
  const auto second = Start({"--settings", PathOf("settings/../settings/tv.ini")});
  EXPECT_TRUE(EndedWithZero(second->Wait(30000)));
  EXPECT_EQ(FrontWindow(window, std::chrono::seconds(10)), window);
  EXPECT_FALSE(first->Wait(0)) << "the first start has ended";
  // And it still ends in order, saving its file.
  EXPECT_TRUE(EndedWithZero(first->Stop()));
  EXPECT_TRUE(fs::exists(PathOf("settings/tv.ini")));
}

// A client of the program's socket that connects and does nothing; -1 when the socket's
// queue is full.
int IdleConnection(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

TEST_F(SingleInstanceTest, AFloodOnTheSocketLeavesTheProgramAnsweringLaterStarts) {
  // The first start with few descriptors, so that the flood outnumbers them.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit few = saved;
  few.rlim_cur = 128;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
  const auto first = Start({"--settings", PathOf("settings/tv.ini")});
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  ASSERT_NE(WaitForMainWindow(), 0U) << "the first start shows no window";
  const std::string path = InstanceSocketPathIn(PathOf("settings/tv.ini"), PathOf("run"), "/tmp");

  // Twice as many idle connections as it has descriptors, coming as fast as they can, and
  // one that sends 64 MB without a line end.
  std::vector<int> idle;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (idle.size() < 256 && std::chrono::steady_clock::now() < deadline) {
    if (const int fd = IdleConnection(path); fd >= 0)
      idle.push_back(fd);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // It waits behind the others in the socket's queue.
  int flood = -1;
  const auto queued = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((flood = IdleConnection(path)) < 0 && std::chrono::steady_clock::now() < queued)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_GE(flood, 0);
  const std::vector<char> chunk(64 * 1024, 'x');
  std::size_t sent = 0;
  bool cutOff = false;
  const auto floodDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (sent < (std::size_t{64} << 20) && std::chrono::steady_clock::now() < floodDeadline) {
    const ssize_t count = send(flood, chunk.data(), chunk.size(), MSG_NOSIGNAL);
    if (count > 0) {
      sent += static_cast<std::size_t>(count);
    } else if (errno == EAGAIN) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } else {
      cutOff = true;
      break;
    }
  }
  close(flood);
  EXPECT_TRUE(cutOff) << sent << " bytes taken";
  EXPECT_LT(sent, std::size_t{1} << 20);
  for (const int fd : idle)
    close(fd);

  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << "the socket file went";
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  // A later start still meets it, and only one window is shown.
  const auto second = Start({"--settings", PathOf("settings/tv.ini")});
  EXPECT_TRUE(EndedWithZero(second->Wait(30000)));
  int mainWindows = 0;
  for (const Window window : display_.ViewableTopLevelsFrontFirst())
    mainWindows += IsMainWindow(window) ? 1 : 0;
  EXPECT_EQ(mainWindows, 1);
  EXPECT_TRUE(EndedWithZero(first->Stop()));
}

}  // namespace
}  // namespace velmora
