#include "app/demo_folders.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/desktop_program.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr char kPrefix[] = "velmora-remote-demo-";

// A process that claims `folder` and then waits to be killed; it has claimed when this returns.
pid_t ClaimInAnotherProcess(const std::string& folder) {
  int ready[2];
  if (pipe(ready) != 0)
    return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    const DemoFolderClaim claim(folder);
    (void)!write(ready[1], "x", 1);
    for (;;)
      pause();
  }
  close(ready[1]);
  char byte = 0;
  (void)!read(ready[0], &byte, 1);
  close(ready[0]);
  return child;
}

TEST(DemoFoldersTest, OnlyFoldersWhoseDemonstrationIsGoneAreRemoved) {
  testing::TempFolder parent("velmora-demo-folders");
  const auto folder = [&](const std::string& name) {
    fs::create_directories(parent.PathOf(name));
    std::ofstream(parent.PathOf(name + "/velmora-remote.ini")) << "[@AppData]\r\n";
    return parent.PathOf(name);
  };
  // Killed while it ran.
  const pid_t killed = ClaimInAnotherProcess(folder(std::string(kPrefix) + "Killed"));
  ASSERT_GT(killed, 0);
  kill(killed, SIGKILL);
  waitpid(killed, nullptr, 0);
  // Still running: this process holds the claim.
  const DemoFolderClaim running(folder(std::string(kPrefix) + "Runnin"));
  // Being made this moment: no claim yet.
  folder(std::string(kPrefix) + "Making");
  // Not a demonstration's: another name, or a link to a folder elsewhere.
  const std::string elsewhere = folder("elsewhere");
  std::ofstream(elsewhere + "/demo.lock");
  fs::create_directory_symlink(elsewhere, parent.PathOf(std::string(kPrefix) + "Linked"));
  std::ofstream(folder(std::string(kPrefix) + "LongerName") + "/demo.lock");

  EXPECT_EQ(RemoveAbandonedDemoFolders(parent.Path().string(), kPrefix), 1);
  EXPECT_FALSE(fs::exists(parent.PathOf(std::string(kPrefix) + "Killed")));
  for (const std::string name : {"Runnin", "Making", "Linked", "LongerName"})
    EXPECT_TRUE(fs::exists(parent.PathOf(kPrefix + name))) << name;
  EXPECT_TRUE(fs::exists(elsewhere + "/demo.lock"));
}

// The demonstrations' folders in the program's temporary folder.
std::vector<fs::path> DemoFolders(const std::string& temporary) {
  std::vector<fs::path> folders;
  for (const fs::directory_entry& entry : fs::directory_iterator(temporary)) {
    if (entry.path().filename().string().rfind(kPrefix, 0) == 0)
      folders.push_back(entry.path());
  }
  return folders;
}

using DemoProgramTest = testing::DesktopProgramTest;

TEST_F(DemoProgramTest, AKilledDemonstrationsFolderIsRemovedByTheNextOne) {
  const auto first = Start({"--demo"});
  ASSERT_NE(WaitForMainWindow(), 0U) << "the demonstration shows no window";
  const std::vector<fs::path> left = DemoFolders(PathOf("tmp"));
  ASSERT_EQ(left.size(), 1U);
  kill(first->Pid(), SIGKILL);
  first->Wait(10000);
  ASSERT_TRUE(fs::exists(left.front())) << "a killed program cannot clean up";

  const auto second = Start({"--demo"});
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while (fs::exists(left.front()) && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(fs::exists(left.front())) << "the killed demonstration's folder stays";
  ASSERT_NE(WaitForMainWindow(), 0U);
  EXPECT_EQ(DemoFolders(PathOf("tmp")).size(), 1U);
  // Its own folder goes when it ends in order.
  EXPECT_TRUE(EndedWithZero(second->Stop()));
  EXPECT_TRUE(DemoFolders(PathOf("tmp")).empty());
}

// The processes whose environment names `display`: whatever was started for that session,
// by pid and command line.
std::vector<std::pair<pid_t, std::string>> ProcessesOfDisplay(const std::string& display) {
  std::vector<std::pair<pid_t, std::string>> found;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    std::ifstream environ(entry.path() / "environ", std::ios::binary);
    const std::string variables((std::istreambuf_iterator<char>(environ)),
                                std::istreambuf_iterator<char>());
    if (("\0" + variables).find(std::string("\0DISPLAY=") + display + '\0') == std::string::npos)
      continue;
    std::ifstream cmdline(entry.path() / "cmdline", std::ios::binary);
    std::string command((std::istreambuf_iterator<char>(cmdline)),
                        std::istreambuf_iterator<char>());
    std::replace(command.begin(), command.end(), '\0', ' ');
    found.emplace_back(std::stoi(name), command);
  }
  return found;
}

// Without a session bus, libdbus would start one for the X display on Qt's first use of it
// (dbus-launch --autolaunch), and that bus outlives the program: a demonstration leaves
// nothing of its session running.
TEST_F(DemoProgramTest, LeavesNoProcessOfItsSessionRunning) {
  const auto demo = Start({"--demo"});
  ASSERT_NE(WaitForMainWindow(), 0U) << "the demonstration shows no window";
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_TRUE(EndedWithZero(demo->Stop()));
  auto left = ProcessesOfDisplay(xvfb_.DisplayName());
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (!left.empty() && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    left = ProcessesOfDisplay(xvfb_.DisplayName());
  }
  for (const auto& [pid, command] : left) {
    ADD_FAILURE() << "left running: " << pid << " " << command;
    kill(pid, SIGTERM);
  }
}

}  // namespace
}  // namespace velmora
