/*
 * Runs the window bus against a private Xvfb server, with simulated viewer processes as its
 * partners. The bus lists the windows, sends or posts numbered messages to them and returns their
 * answers, while each simulator prints what it received, so both ends of an exchange can be
 * compared. A separate TestDisplay connection makes decoy windows and checks stacking and focus.
 * The last two tests cover a server that goes away and a bus made without a display.
 */
#include "platform/x11/x11_support_window_bus.h"

#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/child_process.h"
#include "xvfb_server.h"
// Last: Xlib's macros.
#include "test_display.h"

namespace velmora {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using velmora::testing::ChildProcess;
using velmora::testing::TestDisplay;
using velmora::testing::XvfbServer;
using Clock = std::chrono::steady_clock;

// Limits each wait for a line from a simulator, both the first one and every message line.
constexpr int kStartTimeoutMs = 10000;

// A velmora-viewer-sim process with its window.
struct ViewerSim {
  std::unique_ptr<ChildProcess> Process;
  SupportWindowId Window = 0;

  // The next message line it printed, or "" when none came.
  std::string NextMessage() { return Process->ReadLine(kStartTimeoutMs).value_or(""); }
};

class X11SupportWindowBusTest : public ::testing::Test {
 protected:
  // Returns once the simulator has printed its window id, so the window can be used straight away.
  // From "window 0x200001" the first 7 characters are skipped, and stoull in base 16 accepts the
  // 0x prefix. If another line or none comes, the test is marked as failed and Window stays 0.
  ViewerSim StartViewerSim(std::vector<std::string> options = {}) {
    std::vector<std::string> argv = {VELMORA_VIEWER_SIM, "--display", xvfb_.DisplayName()};
    argv.insert(argv.end(), options.begin(), options.end());
    ViewerSim sim;
    sim.Process = std::make_unique<ChildProcess>(argv, true);
    const std::string first = sim.Process->ReadLine(kStartTimeoutMs).value_or("");
    EXPECT_EQ(first.rfind("window 0x", 0), 0U) << first;
    if (first.rfind("window ", 0) == 0) {
      sim.Window = std::stoull(first.substr(7), nullptr, 16);
    }
    return sim;
  }

  // The order matters: the server has to run before the two connections are made, and because
  // members are destroyed in reverse, both connections go before it does.
  XvfbServer xvfb_;
  TestDisplay display_{xvfb_.DisplayName()};
  X11SupportWindowBus bus_{xvfb_.DisplayName()};
};

TEST_F(X11SupportWindowBusTest, EnumeratesFrontMostFirstAndFollowsTheStackingOrder) {
  ASSERT_TRUE(bus_.IsAvailable());
  EXPECT_THAT(bus_.EnumerateSupportWindows(), IsEmpty());
  ViewerSim first = StartViewerSim({"--name", "first"});
  ViewerSim second = StartViewerSim({"--name", "second"});

  // No window manager runs here, so the window mapped last lies on top.
  EXPECT_THAT(bus_.EnumerateSupportWindows(), ElementsAre(second.Window, first.Window));
  display_.Raise(first.Window);
  EXPECT_THAT(bus_.EnumerateSupportWindows(), ElementsAre(first.Window, second.Window));

  second.Process->Stop();
  EXPECT_THAT(bus_.EnumerateSupportWindows(), ElementsAre(first.Window));
}

TEST_F(X11SupportWindowBusTest, ListsOnlyShownWindowsOfTheSupportClass) {
  ViewerSim sim = StartViewerSim();
  // Each of these four fails on one point: not mapped, another class, a class that merely begins
  // with the right name, and no class at all.
  display_.CreateWindow("TVelmoraRemoteSupport", false);
  display_.CreateWindow("SomeOtherProgram", true);
  display_.CreateWindow("TVelmoraRemoteSupportX", true);
  display_.CreateWindow("", true);

  EXPECT_THAT(bus_.EnumerateSupportWindows(), ElementsAre(sim.Window));
}

TEST_F(X11SupportWindowBusTest, FindsTheClientBelowAWindowManagerFrame) {
  ViewerSim sim = StartViewerSim();
  // As a reparenting window manager arranges it: a frame without a class holds a decoration
  // window and the client, which alone carries WM_STATE.
  const Window frame = display_.CreateWindow("", true);
  const Window decoration = XCreateSimpleWindow(display_.Get(), frame, 0, 0, 200, 20, 0, 0, 0);
  XMapWindow(display_.Get(), decoration);
  // The bus must report the client's own id and not the frame's. The frame was made after the
  // simulator's window and lies above it, so the client comes first; the frame with the other
  // client adds nothing.
  const Window client = display_.CreateClientWindow(frame, "TVelmoraRemoteSupport");
  // A frame whose client is of another class.
  const Window otherFrame = display_.CreateWindow("", true);
  display_.CreateClientWindow(otherFrame, "SomeOtherProgram");

  EXPECT_THAT(bus_.EnumerateSupportWindows(), ElementsAre(client, sim.Window));
}

// One message with its two parameters and the answer expected from the simulator.
struct Exchange {
  std::uint32_t Message;
  std::int32_t WParam;
  std::int32_t LParam;
  std::int32_t Answer;
};

TEST_F(X11SupportWindowBusTest, CarriesEveryViewerMessageAndItsAnswer) {
  // The rows form one session, so each answer depends on the rows before it and their order must
  // be kept. For 32770, 50 + 10 gives 60 and -10 brings back 50; -100 stops at 0 and 1000 at 100.
  // For 32778, a step up from 3 gives 4, the next wraps to 0, and -1 wraps back to 4. The last row
  // has a number the simulator does not act on: it answers 0, and both negative parameters must
  // arrive unchanged.
  ViewerSim sim = StartViewerSim();
  // Volume starts at 50, mute off, audio mode 0, screen mode 0.
  const Exchange exchanges[] = {
      {32770, 10, 0, 60},  {32769, 0, 1, 60},     {32770, -10, 0, 50}, {32769, 0, 1, 50},
      {32770, -100, 0, 0}, {32770, 1000, 0, 100}, {32772, 0, 0, 1},    {32771, 0, 1, 1},
      {32772, 0, 0, 0},    {32771, 0, 1, 0},      {32774, 0, 0, 1},    {32774, 0, 0, 2},
      {32773, 0, 1, 2},    {32774, 0, 0, 0},      {32775, 0, 0, 1},    {32777, 3, 0, 3},
      {32777, 0, 1, 3},    {32778, 0, 0, 4},      {32778, 0, 0, 0},    {32778, -1, 0, 4},
      {32777, 1, 0, 1},    {32777, 0, 1, 1},      {40000, -7, -8, 0},
  };
  for (const Exchange& exchange : exchanges) {
    SCOPED_TRACE(std::to_string(exchange.Message) + " " + std::to_string(exchange.WParam));
    const SupportWindowReply reply =
        bus_.Send(sim.Window, exchange.Message, exchange.WParam, exchange.LParam);
    EXPECT_EQ(reply.Outcome, SupportWindowSendStatus::kAnswered);
    EXPECT_EQ(reply.Result, exchange.Answer);
    // What the window received, negative values included.
    EXPECT_EQ(sim.NextMessage(), "msg " + std::to_string(exchange.Message) + " wparam " +
                                     std::to_string(exchange.WParam) + " lparam " +
                                     std::to_string(exchange.LParam) + " -> " +
                                     std::to_string(exchange.Answer));
  }
}

TEST_F(X11SupportWindowBusTest, ASilentWindowCountsAsZeroAfterTheTimeOut) {
  ViewerSim silent = StartViewerSim({"--no-answer"});
  const Clock::time_point start = Clock::now();
  const SupportWindowReply reply = bus_.Send(silent.Window, 32769, 0, 1);
  const auto waited = Clock::now() - start;

  EXPECT_EQ(reply.Outcome, SupportWindowSendStatus::kNoAnswer);
  EXPECT_FALSE(reply.Answered());
  EXPECT_EQ(reply.Result, 0);
  // The lower bound, with 50 ms of slack, shows that the bus really waited for an answer. The line
  // checked at the end shows that the message did arrive and only the reply was held back.
  EXPECT_GE(waited, std::chrono::milliseconds(kSupportWindowReplyTimeoutMs - 50));
  EXPECT_LT(waited, std::chrono::seconds(10));
  EXPECT_EQ(silent.NextMessage(), "msg 32769 wparam 0 lparam 1 -> 50 unanswered");
}

TEST_F(X11SupportWindowBusTest, ALateAnswerIsNotTakenForTheNextOne) {
  // The delay of 1300 ms is longer than the bus waits, so the first exchange ends unanswered while
  // its reply is still on the way. The volumes 11 and 77 differ so that a stale reply taken for
  // the second exchange would show in the result.
  ViewerSim late = StartViewerSim({"--reply-delay", "1300", "--volume", "11"});
  ViewerSim prompt = StartViewerSim({"--volume", "77"});

  EXPECT_EQ(bus_.Send(late.Window, 32769, 0, 1).Outcome, SupportWindowSendStatus::kNoAnswer);
  // Let the late answer (11) arrive before the next exchange begins.
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  const SupportWindowReply reply = bus_.Send(prompt.Window, 32769, 0, 1);
  EXPECT_EQ(reply.Outcome, SupportWindowSendStatus::kAnswered);
  EXPECT_EQ(reply.Result, 77);
}

TEST_F(X11SupportWindowBusTest, PostCarriesOutTheMessageWithoutAnAnswer) {
  ViewerSim sim = StartViewerSim();
  EXPECT_TRUE(bus_.Post(sim.Window, 32772, 0, 0));
  EXPECT_EQ(sim.NextMessage(), "msg 32772 wparam 0 lparam 0 -> 1 posted");
  // The simulator starts at 50, so -20 leaves 30. Post returns no such result; only the printed
  // line tells that the message was carried out.
  EXPECT_TRUE(bus_.Post(sim.Window, 32770, -20, 0));
  EXPECT_EQ(sim.NextMessage(), "msg 32770 wparam -20 lparam 0 -> 30 posted");

  // Reads back the state that the first post switched to 1, and shows that Send still gets its own
  // answer after posts.
  EXPECT_EQ(bus_.Send(sim.Window, 32771, 0, 1).Result, 1);
}

TEST_F(X11SupportWindowBusTest, AVanishedWindowIsReportedAtOnce) {
  const Window window = display_.CreateWindow("TVelmoraRemoteSupport", true);
  XDestroyWindow(display_.Get(), window);
  // The bus has its own connection, so the server must have destroyed the window before the bus
  // addresses it; XSync waits for that.
  XSync(display_.Get(), False);

  const Clock::time_point start = Clock::now();
  EXPECT_EQ(bus_.Send(window, 32769, 0, 1).Outcome, SupportWindowSendStatus::kWindowGone);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(kSupportWindowReplyTimeoutMs));
  EXPECT_FALSE(bus_.Post(window, 32772, 0, 0));
  EXPECT_FALSE(bus_.BringToFront(window));
  // Ids that Xlib reads as "the window under the pointer" and "the focus window".
  EXPECT_EQ(bus_.Send(0, 32769, 0, 1).Outcome, SupportWindowSendStatus::kWindowGone);
  EXPECT_EQ(bus_.Send(1, 32769, 0, 1).Outcome, SupportWindowSendStatus::kWindowGone);
  // The bus still works.
  ViewerSim sim = StartViewerSim();
  EXPECT_EQ(bus_.Send(sim.Window, 32769, 0, 1).Result, 50);
}

TEST_F(X11SupportWindowBusTest, BringToFrontRaisesAndFocusesWithoutAWindowManager) {
  ViewerSim first = StartViewerSim({"--name", "first"});
  ViewerSim second = StartViewerSim({"--name", "second"});
  const Window other = display_.CreateWindow("SomeOtherProgram", true);
  // `other` was mapped last and covers both simulators, so `first` starts as the lowest of the
  // three and has to be raised past two windows.
  ASSERT_EQ(display_.ViewableTopLevelsFrontFirst().front(), other);

  EXPECT_TRUE(bus_.BringToFront(first.Window));

  EXPECT_EQ(display_.ViewableTopLevelsFrontFirst().front(), first.Window);
  EXPECT_EQ(display_.Focus(), first.Window);
  EXPECT_THAT(bus_.EnumerateSupportWindows(), ElementsAre(first.Window, second.Window));
}

TEST_F(X11SupportWindowBusTest, TwoThreadsEachGetTheirOwnAnswers) {
  ViewerSim low = StartViewerSim({"--volume", "20"});
  ViewerSim high = StartViewerSim({"--volume", "80"});
  // Both threads share one bus but ask windows with different volumes, so an answer delivered to
  // the wrong thread counts as wrong, as does a missing one. Each counter is written by a single
  // thread and read after the join.
  const auto ask = [this](SupportWindowId window, std::int32_t expected, int& wrong) {
    for (int i = 0; i < 40; ++i) {
      const SupportWindowReply reply = bus_.Send(window, 32769, 0, 1);
      if (!reply.Answered() || reply.Result != expected) {
        ++wrong;
      }
    }
  };
  int wrongLow = 0;
  int wrongHigh = 0;
  std::thread lowThread(ask, low.Window, 20, std::ref(wrongLow));
  std::thread highThread(ask, high.Window, 80, std::ref(wrongHigh));
  lowThread.join();
  highThread.join();

  EXPECT_EQ(wrongLow, 0);
  EXPECT_EQ(wrongHigh, 0);
}

TEST_F(X11SupportWindowBusTest, ALostServerMakesTheBusUnavailable) {
  ViewerSim sim = StartViewerSim();
  // A good exchange first, so that the failures below come from the lost server and not from a bus
  // that never connected.
  ASSERT_EQ(bus_.Send(sim.Window, 32769, 0, 1).Result, 50);
  sim.Process->Stop();
  xvfb_.Stop();

  // Xlib ends the process by default when its connection breaks; here every call has to come back
  // with an empty or failed result instead.
  EXPECT_THAT(bus_.EnumerateSupportWindows(), IsEmpty());
  EXPECT_FALSE(bus_.IsAvailable());
  EXPECT_EQ(bus_.Send(sim.Window, 32769, 0, 1).Outcome, SupportWindowSendStatus::kUnavailable);
  EXPECT_FALSE(bus_.Post(sim.Window, 32772, 0, 0));
  EXPECT_FALSE(bus_.BringToFront(sim.Window));
}

TEST(X11SupportWindowBusWithoutDisplayTest, IsUnavailableAndDoesNothing) {
  const char* saved = getenv("DISPLAY");
  // Copied before unsetenv, which may invalidate the pointer that getenv returned.
  const std::string savedDisplay = saved != nullptr ? saved : "";
  unsetenv("DISPLAY");
  X11SupportWindowBus bus;
  // DISPLAY is put back as soon as the bus is constructed, so later tests see the old value. The
  // bus has to stay unavailable even though the variable may be set again during the calls below.
  if (saved != nullptr) {
    setenv("DISPLAY", savedDisplay.c_str(), 1);
  }

  EXPECT_FALSE(bus.IsAvailable());
  EXPECT_THAT(bus.EnumerateSupportWindows(), IsEmpty());
  const SupportWindowReply reply = bus.Send(0x200001, 32769, 0, 1);
  EXPECT_EQ(reply.Outcome, SupportWindowSendStatus::kUnavailable);
  EXPECT_EQ(reply.Result, 0);
  EXPECT_FALSE(bus.Post(0x200001, 32772, 0, 0));
  EXPECT_FALSE(bus.BringToFront(0x200001));
}

}  // namespace
}  // namespace velmora
