// The dispatcher's support-window commands against velmora-viewer-sim under a private Xvfb.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "common/core_texts.h"
#include "execution/dispatcher.h"
#include "platform/x11/x11_support_window_bus.h"
#include "support/child_process.h"
#include "support/fakes/owner_thread_dispatcher.h"
#include "support/fakes/scripted_page_fetcher.h"
#include "xvfb_server.h"

namespace velmora {
namespace {

using testing::ChildProcess;
using ::testing::ElementsAre;
using testing::OwnerThreadDispatcher;
using testing::ScriptedPageFetcher;
using testing::XvfbServer;

constexpr int kWaitMs = 10000;

// Messages and progress go into one list in the order shown, with progress spelled as "60/100", so
// a test can compare everything a command displayed at once.
class Popups : public INotifier {
 public:
  void ShowPopupMessage(const std::string& text) override { shown.push_back(text); }
  void ShowPopupProgress(int position, int max) override {
    shown.push_back(std::to_string(position) + "/" + std::to_string(max));
  }
  void ShowSampleMessage(std::function<void()>) override {}
  std::vector<std::string> shown;
};

// Stands in for both the key synthesizer and the launcher, and refuses everything.
class NoKeysNoPrograms : public IKeySynthesizer, public IProgramLauncher {
 public:
  bool IsAvailable() const override { return false; }
  KeyStrokeStatus KeyDownUp(int) override { return KeyStrokeStatus::kUnavailable; }
  bool Launch(const std::string&, std::string&) override { return false; }
};

struct Viewer {
  std::unique_ptr<ChildProcess> process;
  // Returns the oldest line not yet read. A timeout gives an empty string, so the caller's prefix
  // check fails instead of the test hanging.
  SupportWindowId window = 0;
  // The message lines it printed: "msg M wparam W lparam L -> R".
  std::string NextMessage() { return process->ReadLine(kWaitMs).value_or(""); }
};

// The command number travels as text and the signed amount in Subscription. For 32770 an amount of
// +1 reaches the window as wparam 10.
CommandPtr Message(const std::string& command, int subscription = 0) {
  auto record = std::make_shared<TVelmoraCommands>();
  record->Category = 2;
  record->Command = command;
  record->Subscription = subscription;
  return record;
}

class DispatcherViewerTest : public ::testing::Test {
 protected:
  DispatcherViewerTest()
      : bus_(xvfb_.DisplayName()),
        dispatcher_({fetcher_, table_, bus_, desktop_, desktop_, popups_,
                     [] { return DispatchSettings{}; },
                     [this](std::string_view line) { log_.emplace_back(line); }, nullptr}) {}

  // Waits for the viewer's first line, so its window exists before any command searches for it.
  // The prefix is checked again before parsing because std::stoull throws on text without a
  // number. It takes "0x" in base 16: "window 0x1f" gives 31.
  Viewer StartViewer(std::vector<std::string> options = {}) {
    std::vector<std::string> argv = {VELMORA_VIEWER_SIM, "--display", xvfb_.DisplayName()};
    argv.insert(argv.end(), options.begin(), options.end());
    Viewer viewer;
    viewer.process = std::make_unique<ChildProcess>(argv, true);
    const std::string first = viewer.process->ReadLine(kWaitMs).value_or("");
    EXPECT_EQ(first.rfind("window 0x", 0), 0U) << first;
    if (first.rfind("window ", 0) == 0)
      viewer.window = std::stoull(first.substr(7), nullptr, 16);
    return viewer;
  }

  // Clears the earlier popups first, so the result belongs to this command alone.
  std::vector<std::string> Run(const CommandPtr& command) {
    popups_.shown.clear();
    dispatcher_.RunCommand(command);
    return popups_.shown;
  }

  // The display must be running before the bus connects to it by name, and the dispatcher is built
  // last from the members above it.
  XvfbServer xvfb_;
  X11SupportWindowBus bus_;
  ScriptedPageFetcher fetcher_;
  CommandTable table_;
  NoKeysNoPrograms desktop_;
  Popups popups_;
  OwnerThreadDispatcher ui_;
  std::vector<std::string> log_;
  Dispatcher dispatcher_;
};

// The viewer keeps its state between commands, so the order of the lines matters: volume goes from
// 50 to 60 and back, mute toggles, and the audio mode passes through left and right to stereo.
TEST_F(DispatcherViewerTest, MessagesAndTheTextsOfTheirAnswers) {
  Viewer viewer = StartViewer({"--volume", "50"});
  EXPECT_THAT(Run(Message("32770", +1)), ElementsAre("60/100"));
  EXPECT_EQ(viewer.NextMessage().rfind("msg 32770 wparam 10 lparam 0", 0), 0U);
  EXPECT_THAT(Run(Message("32770", -1)), ElementsAre("50/100"));
  EXPECT_THAT(Run(Message("32772")), ElementsAre(std::string(kTextMute)));
  EXPECT_THAT(Run(Message("32772")), ElementsAre(std::string(kTextMuteOff)));
  EXPECT_THAT(Run(Message("32774")), ElementsAre(std::string(kTextLeftAudio)));
  EXPECT_THAT(Run(Message("32774")), ElementsAre(std::string(kTextRightAudio)));
  EXPECT_THAT(Run(Message("32774")), ElementsAre(std::string(kTextStereo)));
  EXPECT_THAT(Run(Message("32777", 3)), ElementsAre(std::string(kTextScreen43SideCut)));
  EXPECT_THAT(Run(Message("32778")), ElementsAre(std::string(kTextScreen43)));
  EXPECT_THAT(Run(Message("32778")), ElementsAre(std::string(kTextScreen169)));
  // This message is answered without any text to show, so no popup is expected.
  EXPECT_THAT(Run(Message("32775")), ::testing::IsEmpty());
  EXPECT_TRUE(log_.empty());
}

TEST_F(DispatcherViewerTest, TwoWindowsAtTheFirstSearchChooseNoneThenTheFrontMost) {
  Viewer first = StartViewer({"--name", "first"});
  Viewer second = StartViewer({"--name", "second"});
  EXPECT_THAT(Run(Message("32770", 1)), ::testing::IsEmpty()) << "none chosen: nothing sent";
  // The second command searches again and now picks a window. The volume it reports has moved by
  // one step only, which confirms that the first command changed nothing.
  EXPECT_THAT(Run(Message("32770", 1)), ElementsAre("60/100"));
  EXPECT_EQ(second.NextMessage().rfind("msg 32770", 0), 0U) << "the front-most at the last search";
  // Window selection brings the chosen window to the front; it stays the chosen one.
  Run(Message("32868"));
  // 70 shows that the same window was addressed again: the other viewer has had no volume message
  // and would have answered 60.
  EXPECT_THAT(Run(Message("32770", 1)), ElementsAre("70/100"));
}

TEST_F(DispatcherViewerTest, WindowThatNeverAnswersCountsAsZero) {
  Viewer silent = StartViewer({"--no-answer"});
  EXPECT_THAT(Run(Message("32770", 1)), ElementsAre("0/100"));
  // The single volume command accounts for both entries, as it sends two messages and neither is
  // answered.
  EXPECT_EQ(log_.size(), 2U) << "each unanswered message is logged";
}

// Having no window differs from having a silent one: nothing is sent, so there is neither a
// "0/100" popup nor a log line.
TEST_F(DispatcherViewerTest, NoWindowNoMessage) {
  EXPECT_THAT(Run(Message("32770", 1)), ::testing::IsEmpty());
  EXPECT_TRUE(log_.empty());
}

}  // namespace
}  // namespace velmora
