// The receive loop on the test thread, in virtual time, against a scripted device that knows
// no exchange of its own: opening and preparing the device, the through time, learning,
// matching and find mode, the device's results (signal, nothing, gone, end of input), and
// stops and releases of the button that land at each step.
#include "receiver/receive_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "common/core_texts.h"
#include "matching/bit_pattern.h"
#include "matching/compare.h"
#include "matching/md5.h"
#include "receiver/receive_loop_fixture.h"
#include "support/case_name.h"
#include "support/fakes/fake_clock.h"
#include "support/fakes/fake_command_runner.h"
#include "support/fakes/fake_log_clock.h"
#include "support/fakes/loop_run.h"
#include "support/fakes/owner_thread_dispatcher.h"
#include "support/fakes/recording_reception.h"
#include "support/fakes/scripted_ir_device.h"
#include "support/fakes/test_signals.h"

namespace velmora {
namespace {

using testing::FakeClock;
using testing::FakeCommandRunner;
using testing::FakeLogClock;
using testing::OwnerThreadDispatcher;
using testing::Record;
using testing::RecordingReception;
using testing::ScriptedIrDevice;
using testing::Signal;
using Step = ScriptedIrDevice::Step;

// too different for the bit comparison, close enough for the cosine comparison.
RemoteDataBlock Blurred(RemoteDataBlock block) {
  // Flips ten bits: 100, 110 and so on up to 190. Bit 100 lies in byte 12, and 100 % 8 = 4 gives
  // the mask 0x08, so bits are counted from the high end of each byte. Flipping the same bits
  // twice would bring the block back.
  for (int bit = 100; bit < 200; bit += 10) {
    block[static_cast<std::size_t>(bit / 8)] ^= static_cast<std::uint8_t>(0x80U >> (bit % 8));
  }
  return block;
}

// Both comparisons are fed this pattern and not the raw bytes, so the helpers below have to
// convert a block in the same way before comparing.
std::string Bits(const RemoteDataBlock& data) {
  return Bitpattern(data.data(), data.size());
}

// The lines the text definitions give for a stored and a received signal.
std::string Percent(const RemoteDataBlock& stored, const RemoteDataBlock& received) {
  // BitCompare hands the ratio back through its third argument, and its verdict is not needed
  // here. The limits come from default ReceiveSettings, so the text only agrees with the log of a
  // test that leaves the match threshold and length alone.
  double ratio = 0;
  BitCompare(Bits(stored), Bits(received), ratio, ReceiveSettings{}.MatchThreshold,
             ReceiveSettings{}.MatchLength);
  return FormatLogNumber(ratio * 100, ".");
}
std::string Angle(const RemoteDataBlock& stored, const RemoteDataBlock& received) {
  // As in Percent, the number comes back through an argument. The log shows it as an angle in
  // degrees, so the raw similarity is converted before it is formatted.
  double similarity = 0;
  CosineCompare(Bits(stored), Bits(received), similarity,
                SafeMatchLimit(ReceiveSettings{}.SafeMatchThreshold),
                ReceiveSettings{}.MatchLength);
  return FormatLogNumber(SimilarityAngle(similarity), ".");
}

TEST_F(ReceiveLoopTest, OpensTheDeviceReceivesAndRunsTheMatchingCommand) {
  const RemoteDataBlock x = Signal(1);
  table.Append(Record("Power", x));
  device.QueueSignal(x, 500);
  // Notes at each device call whether the loop says it is receiving. The hook runs inside the
  // call, so it sees the flag as another observer would at that moment.
  std::vector<std::string> receiving;
  device.BeforeCall = [&](const std::string& call) {
    receiving.push_back(call + (loop.Receiving() ? " receiving" : ""));
  };

  RunUntilLogged("Finish");

  // The command runs before the receive is finished, which is why "Finish" comes last. Closing at
  // the end of the loop adds no line.
  EXPECT_EQ(
      host.Messages(),
      (std::vector<std::string>{
          "Open COM", "Receive Start", "Receive End", "Receive Success", "CommandRun Process Start",
          "BitCompare: Power = 100% match, break.", "CommandRun Process End", "Finish"}));
  EXPECT_EQ(host.FullLogLines().front(), "[2024/05/01 12:34:56] Open COM");
  EXPECT_EQ(runner.Runs(), std::vector<std::string>{"Power"});
  // The signal was queued to take 500 ms, and virtual time moves by just that much between the two
  // lines.
  EXPECT_EQ(host.TicksOf("Log Receive Success")[0] - host.TicksOf("Log Receive Start")[0], 500U);
  // Opened and prepared once; an abort is armed before each step; the receive is finished
  // once the signal has been dealt with. Only opening and receiving count as receiving.
  // Closed as the loop ended.
  EXPECT_EQ(device.Calls(), (std::vector<std::string>{"ResetAbort", "Open", "Prepare", "ResetAbort",
                                                      "Receive", "Finish", "Close"}));
  EXPECT_EQ(receiving,
            (std::vector<std::string>{"ResetAbort", "Open receiving", "Prepare receiving",
                                      "ResetAbort", "Receive receiving", "Finish", "Close"}));
  EXPECT_FALSE(loop.Receiving());
  // Log lines are counted under "Log " plus their text, so the bare names asked for here are the
  // other calls the loop makes on its host.
  const auto has = [&](const std::string& what) { return host.Count(what) > 0; };
  EXPECT_TRUE(has("PortOpened"));
  EXPECT_TRUE(has("MatchingStarted"));
  EXPECT_FALSE(has("SafeMatch"));
  EXPECT_FALSE(has("NoMatch")) << "a command ran";
}

TEST_F(ReceiveLoopTest, EmptyTableEndsMatchingAtOnce) {
  // With no record in the table there is nothing to compare, so the start and end lines of the
  // pass must follow each other directly.
  device.QueueSignal(Signal(1));
  RunUntilLogged("CommandRun Process End");
  EXPECT_EQ(host.MessagesFrom("CommandRun Process Start", 2),
            (std::vector<std::string>{"CommandRun Process Start", "CommandRun Process End"}));
  // The status area says that the signal matched nothing.
  EXPECT_EQ(host.Count("NoMatch"), 1);
}

TEST_F(ReceiveLoopTest, EmptyTableInFindModeReportsNoHits) {
  // Set before the loop runs, so the first signal is already handled as a search. That one signal
  // uses the mode up even though it hits nothing.
  state.FindMode = true;
  device.QueueSignal(Signal(1));
  RunUntilLogged("CommandRun Process End");
  EXPECT_EQ(host.FindResults(), std::vector<std::string>{std::string(kTextNoHits)});
  EXPECT_EQ(host.Count("NoMatch"), 0) << "find mode reports its own result";
  EXPECT_FALSE(state.FindMode);
  EXPECT_TRUE(state.FindResultPending) << "until the user dismisses the result";
}

TEST_F(ReceiveLoopTest, OnlyTheFirstOfTwoMatchingRecordsRuns) {
  const RemoteDataBlock x = Signal(1);
  const CommandPtr first = Record("First", x);
  const CommandPtr second = Record("Second", x);
  // Both marks are set by hand, as an earlier search would leave them, to show how far the pass
  // gets: it clears a mark as it reaches the record and stops at the first match.
  first->Found = true;
  second->Found = true;
  table.Append(first);
  table.Append(second);
  device.QueueSignal(x);

  RunUntilLogged("CommandRun Process End");

  EXPECT_EQ(runner.Runs(), std::vector<std::string>{"First"});
  // The second record must not turn up in any line, not even as a failed comparison, because the
  // pass ends before it gets there.
  for (const std::string& message : host.Messages()) {
    EXPECT_EQ(message.find("Second"), std::string::npos) << message;
  }
  EXPECT_FALSE(first->Found) << "a record the pass reached loses its mark";
  EXPECT_TRUE(second->Found) << "a record after the one that ran keeps its mark";
}

TEST_F(ReceiveLoopTest, RecordWithoutLearnedSignalGetsOnlyABitComparisonLine) {
  const RemoteDataBlock x = Signal(1);
  // This record is made without a signal. It comes first in the table so that the test also shows
  // that the pass goes on past it to the one that matches.
  table.Append(Record("Unlearned"));
  table.Append(Record("Power", x));
  device.QueueSignal(x);

  RunUntilLogged("CommandRun Process End");

  // The unlearned record gets 0% and no cosine line, although the safe match is on by default and
  // other records that fail the bit comparison do get one.
  EXPECT_EQ(host.MessagesFrom("CommandRun Process Start", 4),
            (std::vector<std::string>{
                "CommandRun Process Start", "BitCompare: Unlearned = 0% dismatch.",
                "BitCompare: Power = 100% match, break.", "CommandRun Process End"}));
}

TEST_F(ReceiveLoopTest, CosineComparisonRunsWhatTheBitComparisonMisses) {
  const RemoteDataBlock stored = Signal(1);
  const RemoteDataBlock received = Blurred(stored);
  const RemoteDataBlock other = Signal(2);
  // The record that does not fit comes first, which fixes the order of the work: each record goes
  // through both comparisons before the next one is looked at. A bit pass over the whole table
  // followed by a cosine pass would log the lines in another order.
  table.Append(Record("Other", other));
  table.Append(Record("Power", stored));
  device.QueueSignal(received);

  RunUntilLogged("CommandRun Process End");

  EXPECT_EQ(host.MessagesFrom("CommandRun Process Start", 6),
            (std::vector<std::string>{
                "CommandRun Process Start",
                "BitCompare: Other = " + Percent(other, received) + "% dismatch.",
                "CosineCompare: Other = " + Angle(other, received) + " Deg dismatch.",
                "BitCompare: Power = " + Percent(stored, received) + "% dismatch.",
                "CosineCompare: Power = " + Angle(stored, received) + " Deg match, break.",
                "CommandRun Process End"}));
  EXPECT_EQ(runner.Runs(), std::vector<std::string>{"Power"});
  // The host is told when a command ran on the strength of the cosine comparison. A match by bits
  // alone does not report this, as the first test checks.
  EXPECT_EQ(host.Count("SafeMatch"), 1);
}

TEST_F(ReceiveLoopTest, SafeMatchOffLogsNoCosineComparison) {
  ReceiveSettings settings;
  // The received signal is blurred so that only the cosine comparison could find "Power". With
  // that comparison off, no command may run.
  settings.SafeMatch = false;
  host.SetSettings(settings);
  const RemoteDataBlock stored = Signal(1);
  table.Append(Record("Other", Signal(2)));
  table.Append(Record("Power", stored));
  device.QueueSignal(Blurred(stored));

  RunUntilLogged("CommandRun Process End");

  for (const std::string& message : host.Messages()) {
    // Searching backwards from position 0 can only find the text at the very start, so this checks
    // that no line begins with the prefix.
    EXPECT_EQ(message.rfind("CosineCompare: ", 0), std::string::npos) << message;
  }
  EXPECT_TRUE(runner.Runs().empty());
}

TEST_F(ReceiveLoopTest, FindModeMarksAndCountsEveryMatchingRecordOnce) {
  const RemoteDataBlock x = Signal(1);
  // The four records cover the possible outcomes for the received x: hit by both comparisons, by
  // neither, by the cosine comparison alone, and by both again further down the table. The last
  // one shows that a search does not stop at its first hit.
  const std::vector<CommandPtr> records{Record("Both", x), Record("Unrelated", Signal(2)),
                                        Record("CosineOnly", Blurred(x)), Record("Again", x)};
  for (const CommandPtr& record : records)
    table.Append(record);
  state.FindMode = true;
  device.QueueSignal(x);

  RunUntilLogged("CommandRun Process End");

  EXPECT_TRUE(runner.Runs().empty());
  // "Both" is handed over by both comparisons and still counts once.
  EXPECT_EQ(runner.Calls(),
            (std::vector<std::string>{"Both", "Both", "CosineOnly", "Again", "Again"}));
  EXPECT_TRUE(records[0]->Found);
  EXPECT_FALSE(records[1]->Found);
  EXPECT_TRUE(records[2]->Found);
  EXPECT_TRUE(records[3]->Found);
  // Even a full match is logged as "dismatch" in find mode, since it does not break off the pass.
  // Identical patterns come out as 90 degrees, so on this scale a larger angle means a closer
  // match.
  EXPECT_EQ(
      host.MessagesFrom("CommandRun Process Start", 3),
      (std::vector<std::string>{"CommandRun Process Start", "BitCompare: Both = 100% dismatch.",
                                "CosineCompare: Both = 90 Deg dismatch."}));
  // One signal ends find mode; the result stays pending until it is dismissed.
  EXPECT_FALSE(state.FindMode);
  EXPECT_EQ(host.Count("FindPassEnded"), 1);
  EXPECT_TRUE(state.FindResultPending);
  // "%d 件ヒットしました" with 3 for %d.
  std::string expected = "3";
  expected += kTextHitCount.substr(2);
  EXPECT_EQ(host.FindResults(), std::vector<std::string>{expected});
}

// The through time after a signal, also when the tick counter wraps around during it.
struct WrapCase {
  std::uint32_t signalNear;  // where the signal falls, roughly
  bool wraps;                // the counter wraps around during the through time
};

// Each case gets a fixture of its own, so the tick counter moved by one case does not carry over
// into the next.
class ThroughTimeTest : public ReceiveLoopTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(ThroughTimeTest, PassesOverTheThroughTimeInTenMillisecondSteps) {
  // The receive takes 775 ms up to the signal, as the serial device's does.
  constexpr std::uint32_t kExchange = 775;
  // Two signals are needed: the first starts the through time, and the second shows when the loop
  // receives again.
  device.QueueSignal(Signal(1), kExchange);
  device.QueueSignal(Signal(2), kExchange);
  // Moves the clock as the first receive starts, so that the signal falls where the case wants it.
  // For 50000 the clock is set to 49225, and the 775 ms of the receive bring it to 50000. Later
  // receives leave the clock alone.
  host.OnLog = [&](const std::string& message) {
    if (message == "Receive Start" && host.Count("Log Receive Start") == 1) {
      clock.Set(GetParam().signalNear - kExchange);
    }
  };

  RunUntilLogged("Receive Success", 2);

  const std::uint32_t signal = host.TicksOf("Log Receive Success")[0];
  const auto through = host.TicksOf("Log Receive Through");
  ASSERT_FALSE(through.empty());
  for (std::size_t i = 0; i < through.size(); ++i) {
    // The ticks are unsigned 32-bit numbers, so a difference stays right across the wrap: from a
    // signal at 0xFFFFFFFF to a line at tick 9 it is 10. Comparing the ticks themselves would go
    // wrong there.
    EXPECT_LE(through[i] - signal, 200U);
    if (i > 0) {
      EXPECT_EQ(through[i] - through[i - 1], 10U);
    }
  }
  // Together with the upper limit above, this puts the last line within the final 10 ms step, so
  // the loop neither gives up early nor runs over.
  EXPECT_GT(through.back() - signal, 190U);
  EXPECT_GT(host.TicksOf("Log Receive Start")[1] - signal, 200U);
  EXPECT_EQ(through.back() < signal, GetParam().wraps);
  // The host hears of the pass-over once, with its whole length, however many steps are logged.
  EXPECT_EQ(host.Count("PassingOver 200"), 1);
}

INSTANTIATE_TEST_SUITE_P(Ticks, ThroughTimeTest,
                         ::testing::Values(WrapCase{50000U, false},
                                           WrapCase{0xFFFFFFFFU - 100U, true},
                                           WrapCase{0xFFFFFFFFU, true}),
                         [](const auto& testInfo) {
                           // GoogleTest needs a different name for each case, made of letters,
                           // digits and underscores. Two of the cases wrap, so the place of the
                           // signal has to be part of the name.
                           return "Near" + testing::Spelled(testInfo.param.signalNear) +
                                  (testInfo.param.wraps ? "_Wraps" : "");
                         });

// A recording or a kernel device is no COM port: it is named by its path, and the pass-over
// after a signal is one line with its length instead of one a step.
TEST_F(ReceiveLoopTest, ADeviceThatIsNoComPortIsNamedAndLogsThePassOverOnce) {
  device.Can.ComPort = false;
  device.QueueSignal(Signal(1), 500);
  device.QueueSignal(Signal(2), 500);

  RunUntilLogged("Receive Success", 2);

  EXPECT_EQ(host.Count("Log Open /dev/scripted"), 1);
  EXPECT_EQ(host.Count("Log Open COM"), 0);
  EXPECT_EQ(host.Count("Log Receive Through 200 ms"), 1);
  // Count compares the whole text, so the line that carries the length is not counted here. A zero
  // means that no line was written per step.
  EXPECT_EQ(host.Count("Log Receive Through"), 0);
  EXPECT_EQ(host.Count("PassingOver 200"), 1);
}

TEST_F(ReceiveLoopTest, LearningTwiceKeepsTheSecondSignal) {
  const CommandPtr target = Record("Power");
  table.Append(target);
  // The target is set once and not renewed between the signals, so the second signal is learned
  // only if the first leaves learning armed.
  state.SetLearningTarget(target);
  const RemoteDataBlock second = Signal(2);
  device.QueueSignal(Signal(1));
  device.QueueSignal(second, 3000);

  RunUntilLogged("Receive Success", 2);

  {
    // The record belongs to the table, so its signal is read under the table's lock.
    auto access = table.Lock();
    EXPECT_EQ(target->RemoteData, second);
    // The hash and the packed bits are derived from the signal and have to change along with it.
    // Checking all three shows that nothing of the first signal is left behind.
    EXPECT_EQ(target->RemoteDataHash, MD5Digest(second.data(), second.size()));
    EXPECT_EQ(target->PackedBits.words, PackedPattern::From(second).words);
  }
  EXPECT_EQ(state.LearningTarget(), target) << "learning stays armed";
  // While a learning target is set, a received signal is stored and not matched, so no pass begins
  // and the runner is never called.
  EXPECT_EQ(host.Count("Log CommandRun Process Start"), 0);
  EXPECT_TRUE(runner.Calls().empty());
  // The host is told of each learning, also when the same record is learned again.
  EXPECT_EQ(host.Learned(), (std::vector<CommandPtr>{target, target}));
}

TEST_F(ReceiveLoopTest, NothingIsFormedWhileLoggingIsOff) {
  const RemoteDataBlock x = Signal(1);
  table.Append(Record("Power", x));
  host.Logging = false;
  device.QueueSignal(x);

  // With logging off there is no line to wait for, so the run of the command marks the end.
  RunUntil([&] { return !runner.Runs().empty(); });

  EXPECT_TRUE(host.Messages().empty());
  // The time for the line prefix is not even asked for. The switch is therefore looked at before a
  // line is put together, not after.
  EXPECT_EQ(logClock.NowCalls(), 0);
}

TEST_F(ReceiveLoopTest, TheLogKeepsLinesOnlyWhileLoggingIsEnabled) {
  log.Write("kept");
  // The log already exists when the switch changes, so it has to ask at each write and must not
  // remember the answer.
  host.Logging = false;
  log.Write("dropped");
  EXPECT_EQ(host.Messages(), std::vector<std::string>{"kept"});
}

TEST_F(ReceiveLoopTest, StoppingClosesThePortWithoutALogLine) {
  // Asked to stop right after the device opened: the cycle looks again once an abort can no
  // longer be missed, and ends before it receives.
  RunUntilLogged("Open COM");
  EXPECT_FALSE(device.IsOpen());
  EXPECT_EQ(device.Count("Receive"), 0);
  EXPECT_FALSE(state.PortOpen);
  // A stop reports the closed port to the host but writes no "Close COM", which is the line for a
  // released button.
  EXPECT_EQ(host.Calls().back().what, "PortClosed");
  EXPECT_EQ(host.Messages().back(), "Open COM");
}

TEST_F(ReceiveLoopTest, NothingReceivedStartsANewReceiveAtOnce) {
  // A receive that brought nothing is finished too.
  RunUntil([&] { return device.Count("Finish") == 3; });
  const auto starts = host.TicksOf("Log Receive Start");
  ASSERT_EQ(starts.size(), 3U);
  // The gap is just the time an idle receive takes: neither a through time nor the wait for a
  // closed device comes between.
  EXPECT_EQ(starts[2] - starts[1], device.IdleTakes);
  EXPECT_EQ(host.Count("Log Receive End"), 3);
  EXPECT_EQ(host.Count("Log Receive Success"), 0);
}

TEST_F(ReceiveLoopTest, DeviceThatCannotBeOpenedIsTriedEverySecond) {
  device.OpenError = "scripted: no such device";
  RunUntilLogged("Dummy Wait", 3);
  const auto ticks = host.TicksOf("Log Dummy Wait");
  EXPECT_EQ(ticks[1] - ticks[0], 1000U);
  EXPECT_EQ(ticks[2] - ticks[1], 1000U);
  // Why, once; not at every try.
  EXPECT_EQ(host.Messages(), (std::vector<std::string>{"Open Error: scripted: no such device",
                                                       "Dummy Wait", "Dummy Wait", "Dummy Wait"}));
  // The host, like the log, hears of the failure once, although three tries were made. Preparing
  // is not attempted, since the device never opened.
  EXPECT_EQ(host.Events(), (std::vector<std::string>{"PortOpenFailed scripted: no such device"}));
  EXPECT_EQ(device.Count("Prepare"), 0);
}

// A device that opens but is not ready, or fails while it is prepared, is closed again (not
// left open, and locked, unprepared) and opened afresh a second later.
struct OpeningCase {
  const char* name;
  bool notReady;
  const char* prepareError;
};

// GoogleTest finds this function through the namespace of its argument and uses it to name the
// case in its messages. Without it the bytes of the struct would be printed.
void PrintTo(const OpeningCase& c, std::ostream* out) {
  *out << c.name;
}

class OpeningTest : public ReceiveLoopTest, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(OpeningTest, DeviceThatIsNotPreparedIsClosedAndOpenedAgain) {
  device.NotReady = GetParam().notReady;
  device.PrepareError = GetParam().prepareError;
  // The fault is cleared during the first wait, so exactly one try fails and the next one
  // succeeds.
  host.OnLog = [&](const std::string& message) {
    if (message == "Dummy Wait") {
      device.NotReady = false;
      device.PrepareError.clear();
    }
  };

  RunUntilLogged("Open COM");

  // The failed try leaves only the wait in the log. "Open COM" is not written until the device is
  // prepared as well.
  EXPECT_EQ(host.FirstMessages(2), (std::vector<std::string>{"Dummy Wait", "Open COM"}));
  std::vector<std::string> openings;
  for (const std::string& call : device.Calls()) {
    if (call == "Open" || call == "Close")
      openings.push_back(call);
  }
  // This has to stop the test on failure, because the next check takes an iterator three places
  // past the start and would run beyond the end of a shorter list.
  ASSERT_GE(openings.size(), 3U);
  EXPECT_EQ(std::vector(openings.begin(), openings.begin() + 3),
            (std::vector<std::string>{"Open", "Close", "Open"}));
  // Opened twice but reported once: the host does not hear of a device that was opened and could
  // not be prepared.
  EXPECT_EQ(host.Count("PortOpened"), 1);
}

INSTANTIATE_TEST_SUITE_P(Faults, OpeningTest,
                         ::testing::Values(OpeningCase{"NotReady", true, ""},
                                           OpeningCase{"GoneWhilePrepared", false,
                                                       "scripted: the device has gone"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(ReceiveLoopTest, DeviceThatIsGoneIsOpenedAgainWhenItIsBack) {
  device.Queue({IrReceiveResult::kDeviceGone, {}, 300, "scripted: unplugged"});
  // The hook plays the unplugging: once the device is open, further opening fails, and from the
  // second wait on it works again. The loop thus fails at two tries and succeeds at the third.
  host.OnLog = [&](const std::string& message) {
    if (message == "Open COM" && host.Count("Log Open COM") == 1)
      device.OpenError = "scripted: no such device";
    if (message == "Dummy Wait" && host.Count("Log Dummy Wait") == 2)
      device.OpenError.clear();
  };

  RunUntilLogged("Open COM", 2);

  EXPECT_EQ(host.FirstMessages(7),
            (std::vector<std::string>{
                "Open COM", "Receive Start", "Receive Error: scripted: unplugged",
                "Open Error: scripted: no such device", "Dummy Wait", "Dummy Wait", "Open COM"}));
  // Closed when it failed, and once more as the loop ended.
  EXPECT_EQ(host.Events(), (std::vector<std::string>{"PortOpened", "PortClosed",
                                                     "PortOpenFailed scripted: no such device",
                                                     "PortOpened", "PortClosed"}));
  EXPECT_EQ(device.Count("Finish"), 0) << "a failed receive is not finished";
}

TEST_F(ReceiveLoopTest, DeviceGoneAfterTheButtonWasReleasedEndsQuietly) {
  device.Queue({IrReceiveResult::kDeviceGone, {}, 300, "scripted: unplugged"});
  // Only the button changes here and no abort is sent, so the receive really ends with the device
  // gone. The loop must look at the button before it reports an error, and log a plain "Close COM"
  // instead.
  device.BeforeCall = [&](const std::string& call) {
    if (call == "Receive")
      host.ButtonDown = false;  // the release's abort came too late to be what ended it
  };

  RunUntilLogged("Dummy Wait");

  EXPECT_EQ(host.Messages(),
            (std::vector<std::string>{"Open COM", "Receive Start", "Close COM", "Dummy Wait"}));
}

TEST_F(ReceiveLoopTest, DeviceThatFailsToCloseCountsAsClosed) {
  // The fault is set only after the device has opened, and releasing the button then makes the
  // loop close it.
  host.OnLog = [&](const std::string& message) {
    if (message == "Open COM") {
      device.CloseError = "scripted: closing failed";
      host.ButtonDown = false;
    }
  };

  RunUntilLogged("Dummy Wait", 2);

  // The error is logged once and the closing carries on. The second wait shows that the loop
  // neither ends nor tries to close again.
  EXPECT_EQ(host.MessagesFrom("Error: scripted: closing failed", 4),
            (std::vector<std::string>{"Error: scripted: closing failed", "Close COM", "Dummy Wait",
                                      "Dummy Wait"}));
  EXPECT_FALSE(state.PortOpen);
}

TEST_F(ReceiveLoopTest, FailingCommandIsLoggedAndTheReceiveStillFinished) {
  const RemoteDataBlock x = Signal(1);
  table.Append(Record("Power", x));
  // The exception leaves the runner in the middle of a pass. The loop has to catch it there, or
  // the receive would never be finished and the second signal never received.
  runner.OnCall = [](const CommandPtr&) { throw std::runtime_error("the recorder said no"); };
  ReceiveSettings noThrough;
  // A negative value leaves out the through time, so no "Receive Through" lines come between
  // "Finish" and the next "Receive Start".
  noThrough.ResvThrough = -1;
  host.SetSettings(noThrough);
  device.QueueSignal(x);
  device.QueueSignal(x);

  RunUntilLogged("Receive Success", 2);

  // The pass that failed has no "CommandRun Process End"; the error line stands in its place.
  EXPECT_EQ(
      host.MessagesFrom("CommandRun Process Start", 6),
      (std::vector<std::string>{"CommandRun Process Start", "Error: the recorder said no", "Finish",
                                "Receive Start", "Receive End", "Receive Success"}));
}

TEST_F(ReceiveLoopTest, DeviceThatClosesAsItFinishesIsOpenedAgain) {
  device.QueueSignal(Signal(1));
  device.FinishKeepsOpen = false;
  // Set back as the first finish is logged, so that the device closes by itself just once.
  host.OnLog = [&](const std::string& message) {
    if (message == "Finish")
      device.FinishKeepsOpen = true;
  };

  RunUntilLogged("Open COM", 2);

  // The device is opened again straight away. Neither the through time due after a signal nor the
  // one-second wait comes first.
  EXPECT_EQ(host.MessagesFrom("Finish", 2), (std::vector<std::string>{"Finish", "Open COM"}));
  EXPECT_EQ(device.Count("Prepare"), 2);
}

TEST_F(ReceiveLoopTest, EndOfInputClosesTheDeviceUntilTheButtonIsPressedAgain) {
  const RemoteDataBlock x = Signal(1);
  table.Append(Record("Power", x));
  device.QueueSignal(x);
  device.Queue({IrReceiveResult::kEndOfInput, {}, 0, {}});
  ReceiveSettings noThrough;
  noThrough.ResvThrough = -1;
  host.SetSettings(noThrough);
  // The button stays down for the first two waits, is released at the second and pressed again at
  // the third. Only this change from up to down may open the device again.
  host.OnLog = [&](const std::string& message) {
    if (message == "Dummy Wait" && host.Count("Log Dummy Wait") == 2)
      host.ButtonDown = false;
    if (message == "Dummy Wait" && host.Count("Log Dummy Wait") == 3)
      host.ButtonDown = true;
  };

  RunUntilLogged("Open COM", 2);

  EXPECT_EQ(runner.Runs(), std::vector<std::string>{"Power"});
  EXPECT_EQ(host.MessagesFrom("Finish", 6),
            (std::vector<std::string>{"Finish", "Receive Start", "Dummy Wait", "Dummy Wait",
                                      "Dummy Wait", "Open COM"}));
  // The end of the input is reported after the port has closed and is not logged as an error. The
  // last "PortClosed" comes from the end of the loop.
  EXPECT_EQ(host.Events(), (std::vector<std::string>{"PortOpened", "MatchingStarted", "PortClosed",
                                                     "InputEnded", "PortOpened", "PortClosed"}));
  EXPECT_EQ(device.Count("Open"), 2) << "not opened again while the button stayed down";
}

TEST_F(ReceiveLoopTest, StopWhileWaitingForASignalEndsQuietlyWithTheButtonDown) {
  // An idle receive now really blocks the test thread instead of passing virtual time, so the
  // abort has to come from a second thread.
  device.BlockWhenIdle = true;
  std::atomic<bool> stop{false};
  std::thread owner;
  host.OnLog = [&](const std::string& message) {
    if (message != "Open COM")
      return;
    owner = std::thread([&] {
      // Waits until the loop sits in the receive. An abort sent earlier would test another moment.
      while (!device.HasBlockedReceive())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      // The order matters: the abort wakes the loop, which must then find the stop already set.
      stop = true;
      loop.Abort();
    });
  };

  loop.Run([&] {
    ui.Pump();
    return stop.load();
  });
  // The thread uses local variables of this test and the loop, so it must have ended before they
  // go. A std::thread destroyed while still joinable would also end the program.
  owner.join();

  // No "Receive Error": the device has not failed, and it closes as the loop ends.
  EXPECT_EQ(host.Messages(), (std::vector<std::string>{"Open COM", "Receive Start"}));
  EXPECT_FALSE(device.IsOpen());
}

// Where a stop lands, as the owner stops the loop (the stop request, then the abort): in a
// call of the device (before it acts, or once its time has passed), on a log line, or in a
// pause of the loop.
struct StopMoment {
  const char* name;
  const char* before = "";  // a device call, before it acts
  const char* after = "";   // a device call, after its time
  const char* logged = "";  // a log line
  const char* pause = "";   // a pause of the loop: "through" or "closed"
  int nth = 1;              // the n-th such moment
  bool ran = false;         // the command ran before the stop
};

void PrintTo(const StopMoment& moment, std::ostream* out) {
  *out << moment.name;
}

class StopMomentTest : public ReceiveLoopTest, public ::testing::WithParamInterface<StopMoment> {};

TEST_P(StopMomentTest, StopEndsTheLoopThereQuietly) {
  const StopMoment& moment = GetParam();
  const RemoteDataBlock x = Signal(1);
  table.Append(Record("Power", x));
  device.QueueSignal(x, 500);
  device.QueueSignal(x, 500);
  // The loop only pauses as "closed" while it has no open device, so this case has to keep the
  // device from opening.
  if (std::string(moment.pause) == "closed")
    device.OpenError = "scripted: no such device";
  ReceiveSettings settings;
  settings.ResvThrough = 100;
  host.SetSettings(settings);

  std::atomic<bool> stop{false};
  std::uint32_t stoppedAt = 0;
  std::size_t linesAtStop = 0;
  std::map<std::string, int> seen;
  // Fires once, at the n-th time the wanted moment comes up. The kind is part of the key, so the
  // same name seen before and after a call is counted apart. Clock and line count are noted before
  // the stop, so whatever the loop does afterwards shows as a difference.
  const auto at = [&](const char* kind, const std::string& what, const char* wanted) {
    if (!stop && what == wanted && ++seen[std::string(kind) + what] == moment.nth) {
      stoppedAt = clock.TickCount();
      linesAtStop = host.Messages().size();
      stop = true;   // the stop request first,
      loop.Abort();  // then the abort, as the main window does
    }
  };
  device.BeforeCall = [&](const std::string& call) { at("before", call, moment.before); };
  device.AfterCall = [&](const std::string& call) { at("after", call, moment.after); };
  host.OnLog = [&](const std::string& message) { at("log", message, moment.logged); };
  // The pauses are told apart by length alone: 10 ms is a step of the through time and 1000 ms the
  // wait while closed. If the loop's steps change, these numbers have to follow.
  clock.SetOnSleep([&](int ms) {
    at("pause", ms == 10 ? "through" : ms == 1000 ? "closed" : "other", moment.pause);
  });

  loop.Run([&] {
    ui.Pump();
    return stop.load();
  });

  ASSERT_TRUE(stop);
  // No virtual time may pass any more. A stop that lands before the 500 ms receive, for example,
  // must not wait for the signal.
  EXPECT_EQ(clock.TickCount() - stoppedAt, 0U) << "the loop went on after the stop";
  EXPECT_EQ(host.Messages().size(), linesAtStop) << "a line was logged after the stop";
  // The signal is dealt with before the receive is finished, so the command has run only where the
  // stop lands in the finishing or in the through time.
  EXPECT_EQ(runner.Runs().size(), moment.ran ? 1U : 0U) << "nothing received after a stop runs";
  EXPECT_FALSE(device.IsOpen());
  EXPECT_FALSE(state.PortOpen);
}

// The moments follow the course of the loop. An abort is armed once before opening and once before
// receiving, so the second "ResetAbort" is the one that belongs to the receive.
const StopMoment kStopMoments[] = {
    {.name = "WhileOpening", .before = "Open"},
    {.name = "WhilePreparing", .before = "Prepare"},
    {.name = "AtTheEndOfThePreparation", .after = "Prepare"},
    {.name = "RightAfterOpening", .logged = "Open COM"},
    // Before the abort is armed for the receive: the loop looks again once it is.
    {.name = "BeforeTheReceiveIsArmed", .before = "ResetAbort", .nth = 2},
    {.name = "WhileReceiving", .before = "Receive"},
    {.name = "AsTheSignalComes", .after = "Receive"},
    {.name = "RightAfterTheReceive", .logged = "Receive End"},
    {.name = "WhileFinishing", .before = "Finish", .ran = true},
    {.name = "InTheThroughTime", .pause = "through", .ran = true},
    {.name = "WhileClosed", .pause = "closed", .nth = 2},
};

INSTANTIATE_TEST_SUITE_P(Moments, StopMomentTest, ::testing::ValuesIn(kStopMoments),
                         [](const auto& moment) { return std::string(moment.param.name); });

TEST_F(ReceiveLoopTest, ReleaseInTheMiddleOfAReceiveClosesTheDeviceQuietly) {
  // Released once the time of the receive has passed, with the button changed before the abort so
  // that the loop finds it up when the receive returns.
  device.AfterCall = [&](const std::string& call) {
    if (call == "Receive") {
      host.ButtonDown = false;
      loop.Abort();
    }
  };

  RunUntilLogged("Dummy Wait");

  // Unlike a stop, a release logs "Close COM" and leaves the loop running, which then waits for
  // the button. The cut-off receive gets no "Receive End".
  EXPECT_EQ(host.Messages(),
            (std::vector<std::string>{"Open COM", "Receive Start", "Close COM", "Dummy Wait"}));
  EXPECT_EQ(device.Count("Finish"), 0);
}

}  // namespace
}  // namespace velmora
