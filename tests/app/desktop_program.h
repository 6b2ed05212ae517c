#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/x11/xvfb_server.h"
#include "support/child_process.h"
#include "support/temp_folder.h"
// Last: Xlib's macros.
#include "platform/x11/test_display.h"

namespace velmora::testing {

// velmora-remote started as one user starts it, on an Xvfb server of the test's own, with
// runtime ("run", 0700), home ("home") and temporary ("tmp") folders of its own. Every start
// shares them, as one user's starts would.
class DesktopProgramTest : public ::testing::Test {
 protected:
  static constexpr auto kStartTimeout = std::chrono::seconds(30);

  void SetUp() override;

  std::string PathOf(const std::string& name) const { return folder_.PathOf(name); }

  // Starts the program with `args`; `environment` ("NAME=value") adds to or overrides the
  // program's usual one. Its standard error goes to a file of the test's.
  std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& args,
                                      const std::vector<std::string>& environment = {});

  // The main window, "Velmora Remote" (not a message box of the program's, which carries the
  // same name), once it is viewable; 0 when it did not come.
  Window WaitForMainWindow(std::chrono::milliseconds timeout = kStartTimeout);
  bool IsMainWindow(Window window) const;
  // The program's message boxes on screen: its windows that belong to another.
  int MessageBoxes();
  // The front-most viewable window, after waiting up to `timeout` for it to be `expected`.
  Window FrontWindow(Window expected, std::chrono::milliseconds timeout);
  // The window's outer rectangle on the screen: x, y, width, height.
  std::vector<int> Geometry(Window window) const;

  static bool EndedWithZero(std::optional<int> status);
  // The most memory the process has held so far, in kB (its VmHWM); 0 when it is gone.
  static long PeakMemoryKb(pid_t pid);

  XvfbServer xvfb_;
  TestDisplay display_{xvfb_.DisplayName()};
  TempFolder folder_{"velmora-desktop"};
  int starts_ = 0;
};

}  // namespace velmora::testing
