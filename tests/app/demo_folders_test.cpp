#include "app/demo_folders.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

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

}  // namespace
}  // namespace velmora
