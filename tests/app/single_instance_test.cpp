#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform_desktop/xvfb_server.h"
#include "support/child_process.h"
#include "support/temp_folder.h"
// Last: Xlib's macros.
#include "platform_desktop/test_display.h"

#include <X11/Xutil.h>

namespace velmora {
namespace {

namespace fs = std::filesystem;
using velmora::testing::ChildOptions;
using velmora::testing::ChildProcess;
using velmora::testing::TestDisplay;
using velmora::testing::XvfbServer;
using Clock = std::chrono::steady_clock;

constexpr auto kStartTimeout = std::chrono::seconds(30);

// Two starts of velmora-remote on one settings file, each with its own runtime and home
// folders, as one user's would be.
class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* sub : {"run", "home", "settings"})
      fs::create_directories(PathOf(sub));
    fs::permissions(PathOf("run"), fs::perms::owner_all);
  }

  std::string PathOf(const std::string& name) const { return folder_.PathOf(name); }

  std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {VELMORA_REMOTE};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildOptions options;
    options.errorFile = PathOf("stderr-" + std::to_string(++starts_));
    options.environment = {"DISPLAY=" + xvfb_.DisplayName(),
                           "XDG_RUNTIME_DIR=" + PathOf("run"),
                           "HOME=" + PathOf("home"),
                           "XDG_CONFIG_HOME=" + PathOf("home/.config"),
                           "QT_QPA_PLATFORM=xcb",
                           "LANG=C.UTF-8",
                           "PATH=/usr/bin:/bin"};
    return std::make_unique<ChildProcess>(argv, options);
  }

  // The main window, "Velmora Remote", once it is viewable; 0 when it did not come.
  Window WaitForMainWindow() {
    const auto deadline = Clock::now() + kStartTimeout;
    while (Clock::now() < deadline) {
      for (const Window window : display_.ViewableTopLevelsFrontFirst()) {
        if (IsMainWindow(window))
          return window;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
  }

  bool IsMainWindow(Window window) const {
    XClassHint hint{};
    char* name = nullptr;
    bool found = false;
    if (XGetClassHint(display_.Get(), window, &hint) != 0) {
      found = std::string(hint.res_class) == "Velmora Remote" &&
              XFetchName(display_.Get(), window, &name) != 0 && name &&
              std::string(name) == "Velmora Remote";
      XFree(hint.res_name);
      XFree(hint.res_class);
    }
    if (name)
      XFree(name);
    return found;
  }

  // The front-most viewable window, after waiting up to `timeout` for it to be `expected`.
  Window FrontWindow(Window expected, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
      const auto windows = display_.ViewableTopLevelsFrontFirst();
      const Window front = windows.empty() ? 0 : windows.front();
      if (front == expected || Clock::now() >= deadline)
        return front;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  static bool EndedWithZero(std::optional<int> status) {
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
  }

  XvfbServer xvfb_;
  TestDisplay display_{xvfb_.DisplayName()};
  testing::TempFolder folder_{"velmora-single"};
  int starts_ = 0;
};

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

}  // namespace
}  // namespace velmora
