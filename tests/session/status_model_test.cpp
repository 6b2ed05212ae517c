/*
 * Drives the status model through signal, mode and port events in virtual time and checks the view
 * it presents: two lamps, status text, tray image, flags and an error text. Events change the view
 * at once, while the resets that follow wait for a timer to run out. The model acts on elapsed
 * time when Tick is called, so each test moves the clock and then ticks before it looks again.
 */
#include "session/status_model.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/fakes/fake_clock.h"

namespace velmora {
namespace {

// GoogleTest builds a new fixture for each test, so no timer or lamp state carries over from one
// to the next.
class StatusModelTest : public ::testing::Test {
 protected:
  // Starts near the tick counter's wrap, so every interval below crosses it.
  testing::FakeClock clock{0xFFFFFF00U};
  // Must stay declared after the clock: members are built in order, and the model is handed the
  // clock at construction.
  StatusModel model{clock};

  // The whole interval passes in one jump with a single Tick at its end, so to check both sides of
  // a deadline a test has to split the time, as in 1999 and then 1.
  void After(std::uint32_t milliseconds) {
    clock.Advance(milliseconds);
    model.Tick();
  }
};

TEST_F(StatusModelTest, LearnedFlashGivesTheLampBackAfterTimer1UnlessItTurnedWhite) {
  // The learning key still held: the lamp returns to "learning ready".
  model.LearningStarted();
  model.SignalLearned();
  EXPECT_EQ(model.View().StatusLamp, LampState::kLearned);
  EXPECT_EQ(model.View().ReceiveLamp, LampState::kLearnedReceive);
  EXPECT_EQ(model.View().TrayImage, kTrayLearned);
  After(1999);
  EXPECT_EQ(model.View().StatusLamp, LampState::kLearned);
  After(1);
  EXPECT_EQ(model.View().StatusLamp, LampState::kLearningReady);
  EXPECT_EQ(model.View().ReceiveLamp, LampState::kIdle);  // timer 2 ran out with it
  // The tray goes to idle although learning is still on; only the status lamp returns to the
  // mode's own state.
  EXPECT_EQ(model.View().TrayImage, kTrayIdle);

  // The key let go during the flash: white stays white.
  model.SignalLearned();
  model.ModesEnded();
  After(2000);
  EXPECT_EQ(model.View().StatusLamp, LampState::kIdle);
  EXPECT_FALSE(model.TimerRunning(StatusModel::kTimer1));
}

TEST_F(StatusModelTest, Timer2ResetsTheReceiveLampTextAndTrayTwoSecondsAfterTheLatestSignal) {
  model.MatchingStarted();
  model.CommandMatched();
  model.SafeMatch();
  EXPECT_EQ(model.View().ReceiveLamp, LampState::kMatched);
  EXPECT_EQ(model.View().TrayImage, kTrayMatched);
  EXPECT_EQ(model.View().StatusText, "Safe!");
  After(1500);
  // The restart comes at 1500, so at 3000 only 1500 of the new 2000 have passed and the lamp is
  // still lit; the last 500 complete them.
  model.MatchingStarted();  // starts timer 2 again
  After(1500);
  EXPECT_EQ(model.View().ReceiveLamp, LampState::kReceived);
  After(500);
  const StatusView idle{LampState::kIdle, LampState::kIdle, "", kTrayIdle, false, false, ""};
  EXPECT_EQ(model.View(), idle);
}

TEST_F(StatusModelTest, AnUnmatchedSignalIsNotedUntilTimer2OrTheNextSignal) {
  model.MatchingStarted();
  model.NoMatch();
  EXPECT_TRUE(model.View().Unmatched);
  EXPECT_EQ(model.View().ReceiveLamp, LampState::kReceived);
  EXPECT_EQ(model.View().StatusText, "") << "the model's own texts stay as they are";
  // The next signal starts afresh: it may well match.
  model.MatchingStarted();
  // Cleared by the new signal itself, as no time has passed since NoMatch.
  EXPECT_FALSE(model.View().Unmatched);
  model.NoMatch();
  After(1999);
  EXPECT_TRUE(model.View().Unmatched);
  After(1);
  EXPECT_FALSE(model.View().Unmatched);
  EXPECT_EQ(model.View().ReceiveLamp, LampState::kIdle);
}

TEST_F(StatusModelTest, PassingOverLightsBlueForTheThroughTime) {
  After(1000);  // timer 5 runs from the start and expires harmlessly
  EXPECT_FALSE(model.TimerRunning(StatusModel::kTimer5));
  model.PassingOver(200);
  EXPECT_EQ(model.View().ReceiveLamp, LampState::kPassingOver);
  EXPECT_EQ(model.MillisecondsToNextTimer(), 200U);
  After(199);
  EXPECT_EQ(model.View().ReceiveLamp, LampState::kPassingOver);
  After(1);
  EXPECT_EQ(model.View().ReceiveLamp, LampState::kIdle);
  // Nothing is left running, which is told apart from a timer due in 0 ms.
  EXPECT_EQ(model.MillisecondsToNextTimer(), std::nullopt);

  model.PassingOver(0);  // a timer given no interval never fires
  EXPECT_FALSE(model.TimerRunning(StatusModel::kTimer5));
}

TEST_F(StatusModelTest, ModesAndTheirEnd) {
  struct Step {
    std::function<void(StatusModel&)> event;
    StatusView expected;
  };
  // The steps run in order on one model, so each expected view includes what earlier steps left:
  // "Find Ready" outlasts the lost focus and both port events until ModesEnded clears it.
  const Step steps[] = {
      {&StatusModel::LearningStarted,
       {LampState::kLearningReady, LampState::kIdle, "Learning Ready", kTrayLearningReady, false,
        false, ""}},
      {&StatusModel::FindStarted,
       {LampState::kFindReady, LampState::kIdle, "Find Ready", kTrayFindReady, false, false, ""}},
      {&StatusModel::ListFocusLost,
       {LampState::kIdle, LampState::kIdle, "Find Ready", kTrayFindReady, false, false, ""}},
      {[](StatusModel& m) { m.PortOpenFailed("/dev/lirc7: no such device"); },
       {LampState::kIdle, LampState::kIdle, "Find Ready", kTrayFindReady, false, false,
        "/dev/lirc7: no such device"}},
      {&StatusModel::PortOpened,
       {LampState::kIdle, LampState::kIdle, "Find Ready", kTrayFindReady, true, false, ""}},
      {&StatusModel::ModesEnded,
       {LampState::kIdle, LampState::kIdle, "", kTrayIdle, true, false, ""}},
      {&StatusModel::PortClosed,
       {LampState::kIdle, LampState::kIdle, "", kTrayIdle, false, false, ""}},
  };
  int changes = 0;
  model.OnChanged = [&] { ++changes; };
  for (const Step& step : steps) {
    step.event(model);
    EXPECT_EQ(model.View(), step.expected);
  }
  // One notification per step, even where a step such as FindStarted changes lamp, text and tray
  // together.
  EXPECT_EQ(changes, static_cast<int>(std::size(steps)));
  model.Tick();  // nothing due: nothing told
  EXPECT_EQ(changes, static_cast<int>(std::size(steps)));
}

}  // namespace
}  // namespace velmora
