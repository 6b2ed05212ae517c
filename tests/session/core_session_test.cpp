/*
 * Drives a whole CoreSession over fake ports, clock, storage and HTTP, and checks what comes out
 * at the session's edges: front-end calls, saved records, requests, port openings. The fixture
 * hands the fakes to the session but keeps pointers to them, so a test scripts a device or reply,
 * starts an operation, then pumps the dispatcher until the result shows. Pumping is what lets work
 * from other threads report back, so a test that waits without it would see nothing arrive.
 * Reception has a port to itself, while sending and LED tests get further ports, whose behaviour
 * the fixture's flags set. Teardown stops reception before the session is destroyed.
 */
#include "session/core_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "matching/remote_data.h"
#include "support/fakes/fake_clock.h"
#include "support/fakes/fake_ir_device.h"
#include "support/fakes/fake_serial_port.h"
#include "support/fakes/headless_services.h"
#include "support/fakes/memory_storage.h"
#include "support/fakes/owner_thread_dispatcher.h"
#include "support/fakes/scripted_ir_device.h"
#include "support/fakes/test_signals.h"
#include "web/fakes/scripted_http_transport.h"

namespace velmora {
namespace {

using testing::FakeClock;
using testing::MemoryStorage;
using testing::Record;
using testing::ScriptedHttpTransport;
using testing::Signal;

// Stands in for the user interface by storing what the session reports, in order of arrival.
// Nothing is cleared between steps, so a test that goes through several operations has to wait for
// a count or look at an index.
class RecordingFrontEnd final : public ISessionFrontEnd {
 public:
  bool Enabled() override { return true; }
  void Append(const std::string& line) override { lines.push_back(line); }
  void ShowLearned(const CommandPtr& record) override { learned.push_back(record); }
  void ShowLearningCheck(const CommandPtr&, const LearningCheck& check) override {
    checks.push_back(check);
  }
  void ShowFindResult(const std::string& message) override { findResults.push_back(message); }
  void StatusChanged() override { ++statusChanges; }
  void ShowPopupMessage(const std::string& text) override { popups.push_back(text); }
  void ShowPopupProgress(int, int) override {}
  // Dismisses the message inside the call itself, so a flow that continues from the callback goes
  // on without a user.
  void ShowSampleMessage(std::function<void()> dismissed) override { dismissed(); }

  std::vector<std::string> lines;
  std::vector<CommandPtr> learned;
  std::vector<LearningCheck> checks;
  std::vector<std::string> findResults;
  std::vector<std::string> popups;
  int statusChanges = 0;
};

// Ownership is split: the session holds the clock, reception's port, the transport and the
// storage, while the fixture holds the simulated devices and the extra ports. The raw pointers are
// therefore usable only while session_ exists.
class CoreSessionTest : public ::testing::Test {
 protected:
  CoreSessionTest() {
    // The clock comes first because the ports are built on it. Here and below, the raw pointer is
    // taken before std::move empties the unique_ptr; the object stays at the same address when its
    // ownership passes on.
    auto clock = std::make_unique<FakeClock>(100000);
    clock_ = clock.get();
    auto port = std::make_unique<testing::FakeSerialPort>(*clock_);
    port_ = port.get();
    device_.Attach(*port_);
    auto http = std::make_unique<ScriptedHttpTransport>();
    http_ = http.get();
    auto storage = std::make_unique<MemoryStorage>();
    storage_ = storage.get();
    PlatformServices services = testing::HeadlessServices();
    // The prepared port goes to reception's device, and the lambda supplies a fresh one for each
    // further device. It reads the fixture's flags when it makes a port, so a test must set them
    // before it starts the operation.
    services.MakeIrDevice = testing::SerialDevicesOn(std::move(port), [this] {
      auto& secondPort =
          secondPorts_.emplace_back(std::make_unique<testing::FakeSerialPort>(*clock_));
      // Without a device attached the port can still be opened, but no answer comes. That is how
      // the DeviceSilent case reaches kNoConfirmation instead of a port error.
      if (secondDeviceAnswers_)
        secondDevice_.Attach(*secondPort);
      secondPort->SetOpenError(secondPortError_, secondPortBusy_);
      if (secondDeviceVanishes_) {
        // The closure keeps the pointer to the port, not secondPort, which refers to a vector
        // element and would dangle once a later emplace_back reallocates.
        testing::FakeSerialPort* raw = secondPort.get();
        // The port disappears just before its first transfer, so opening succeeds and the failure
        // falls within the exchange.
        raw->SetBeforeTransfer([raw](testing::FakeSerialPort::Call) { raw->Vanish(); });
      }
      // The device gets a loan, and the port stays in secondPorts_. Tests can still ask for its
      // open count after the device that used it is gone.
      return std::make_unique<testing::LentSerialPort>(*secondPort);
    });
    services.Http = std::move(http);
    services.Clock = std::move(clock);
    services.Storage = std::move(storage);
    session_ = std::make_unique<CoreSession>(std::move(services), frontEnd_, ui_);
  }

  // The stop is in a separate void method because GoogleTest's ASSERT macros return from the
  // enclosing function and can't be used in a destructor. If Stop gives up early, the session is
  // still destroyed here, while the front end and dispatcher it was given are alive.
  ~CoreSessionTest() override {
    Stop();
    session_.reset();
  }

  // Runs hand-overs until `done` or ten seconds of real time.
  bool PumpUntil(const std::function<bool()>& done) {
    // The limit uses real time because the fake clock doesn't measure how long the other threads
    // take. The condition is tested before the limit, so one that already holds returns true
    // without pumping.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit)
        return false;
      // Waits at most about five milliseconds for a post, so conditions that change without one
      // are also noticed soon.
      ui_.PumpWhenPosted(std::chrono::milliseconds(5));
    }
    return true;
  }

  // Loads `records` as the table, and gives the session's handles of them.
  std::vector<CommandPtr> LoadTable(const std::vector<CommandPtr>& records) {
    storage_->records = records;
    session_->Load();
    std::vector<CommandPtr> handles;
    for (std::size_t row = 0; row < records.size(); ++row)
      handles.push_back(session_->Rows().At(row));
    return handles;
  }

  // The order matters: ask for the stop, pump until reception has ended, then finish. If reception
  // doesn't end in time, the assertion returns and FinishStop is not called.
  void Stop() {
    session_->RequestStop();
    ASSERT_TRUE(PumpUntil([&] { return !session_->Reception().Running(); }));
    session_->FinishStop();
  }

  // The dispatcher and front end are declared before session_, and members are destroyed in
  // reverse order, so both outlive the session that uses them.
  testing::OwnerThreadDispatcher ui_;
  RecordingFrontEnd frontEnd_;
  testing::FakeIrDevice device_;
  // The device behind the ports opened beside reception's (the LED test, sending).
  testing::FakeIrDevice secondDevice_;
  bool secondDeviceAnswers_ = true;
  bool secondDeviceVanishes_ = false;
  std::string secondPortError_;
  bool secondPortBusy_ = false;
  // Every port made beside reception's, lent to the devices made on them.
  std::vector<std::unique_ptr<testing::FakeSerialPort>> secondPorts_;
  // These four don't own anything; the session does, through the services moved into it.
  FakeClock* clock_ = nullptr;
  testing::FakeSerialPort* port_ = nullptr;
  ScriptedHttpTransport* http_ = nullptr;
  MemoryStorage* storage_ = nullptr;
  std::unique_ptr<CoreSession> session_;
};

TEST_F(CoreSessionTest, LoadsAndSavesThroughItsStorage) {
  storage_->stored.App.EnableReceive = true;
  storage_->stored.App.ControlAddress = "http://127.0.0.1:1/x/";
  storage_->records = {Record(0, "T1", "cnt?d=1")};
  session_->LockSettings("velmora-remote");
  session_->Load();
  EXPECT_EQ(storage_->holder, "velmora-remote");
  EXPECT_TRUE(session_->Reception().ButtonDown()) << "the button follows EnableReceive";
  EXPECT_EQ(session_->Rows().Count(), 1U);
  // The new value differs from what was loaded, so finding 321 in storage shows that Save wrote
  // the session's current settings, not those it read.
  session_->UpdateSettings([](Settings& s) { s.App.MatchLength = 321; });
  session_->Save();
  EXPECT_EQ(storage_->saves, 1);
  EXPECT_EQ(storage_->stored.App.MatchLength, 321);
  EXPECT_EQ(storage_->records.size(), 1U);
}

TEST_F(CoreSessionTest, ModesFollowTheListsKeys) {
  const CommandPtr found = Record(0, "B", "cnt?d=2");
  found->Found = true;
  const auto rows = LoadTable({Record(0, "A", "cnt?d=1"), found});
  const CommandPtr a = rows[0];
  const CommandPtr b = rows[1];
  // Bound as a reference, so each check below sees the state after the latest key without fetching
  // it again.
  const ReceiveState& state = session_->Modes().State();

  session_->Modes().StartLearning(a);
  EXPECT_EQ(state.LearningTarget(), a);
  session_->Modes().StartLearning(b);  // the key repeats: learning stays on the first row
  EXPECT_EQ(state.LearningTarget(), a);
  EXPECT_EQ(session_->Status().View().StatusText, "Learning Ready");

  session_->Modes().StartFind();  // F while Ctrl holds learning on: find mode
  EXPECT_TRUE(state.FindMode);
  EXPECT_EQ(state.LearningTarget(), nullptr);
  EXPECT_FALSE(session_->Rows().CopyOf(b)->Found) << "find mode starts with every mark cleared";

  session_->Modes().ListFocusLost();  // leaving the list ends learning only
  EXPECT_TRUE(state.FindMode);
  EXPECT_EQ(session_->Status().View().StatusLamp, LampState::kIdle);

  session_->Modes().EndModes();
  EXPECT_FALSE(state.FindMode);
  EXPECT_FALSE(session_->Modes().ModeKeyHeld());
  EXPECT_EQ(session_->Status().View(), StatusView{});

  // A find result not yet dismissed (the test stands in for the pass that left it): the keys
  // start nothing.
  const_cast<ReceiveState&>(state).FindResultPending = true;
  // Both keys are tried while the result is pending: learning must get no target and find mode
  // must stay off.
  session_->Modes().StartLearning(a);
  session_->Modes().StartFind();
  EXPECT_EQ(state.LearningTarget(), nullptr);
  EXPECT_FALSE(state.FindMode);
}

TEST_F(CoreSessionTest, LearnsFindsAndReportsWithoutWaitingForTheUser) {
  const RemoteDataBlock x = Signal(1);
  const CommandPtr target = LoadTable({Record(0, "Power", "cnt?d=1")})[0];
  session_->Reception().SetButton(true);
  session_->Reception().Start();
  // Learning is switched on before the press is queued. Reception is already running, and a press
  // taken earlier would not be learned.
  session_->Modes().StartLearning(target);
  device_.QueuePress(x);
  ASSERT_TRUE(PumpUntil([&] { return !frontEnd_.learned.empty(); }));
  EXPECT_EQ(frontEnd_.learned.front(), target);
  EXPECT_EQ(session_->Status().View().StatusLamp, LampState::kLearned);
  session_->Modes().EndModes();

  session_->Modes().StartFind();
  // The same signal again: the table's one row has just learned it, so the search has exactly one
  // match.
  device_.QueuePress(x);
  ASSERT_TRUE(PumpUntil([&] { return !frontEnd_.findResults.empty(); }));
  // The message starts with the number of matches. Including the space in the comparison keeps a
  // count such as 10 from passing as 1.
  EXPECT_EQ(frontEnd_.findResults.front().substr(0, 2), "1 ");
  EXPECT_FALSE(session_->Modes().State().FindMode) << "one signal ends find mode";
  EXPECT_TRUE(session_->Modes().State().FindResultPending);
  session_->Modes().AcknowledgeFindResult();
  EXPECT_FALSE(session_->Modes().State().FindResultPending);
  // Acknowledging clears the pending state but leaves the row's mark, which stays visible until a
  // later search clears it.
  EXPECT_TRUE(session_->Rows().CopyOf(target)->Found);
  EXPECT_TRUE(http_->Requests().empty()) << "find mode runs nothing";
}

// Searches for a part of a line, so text around it doesn't matter. It looks through everything
// logged so far, and an old line also counts as a match.
bool Logged(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

TEST_F(CoreSessionTest, EachLearnedSignalIsCheckedAgainstTheTableAndTheSamplesBefore) {
  // Power already holds Signal(1) in row 0 and Mute starts with nothing, so teaching Mute that
  // same signal has to clash with the earlier row.
  const auto rows =
      LoadTable({Record(0, "Power", "cnt?d=1", Signal(1)), Record(1, "Mute", "cnt?bt=3")});
  const CommandPtr power = rows[0];
  const CommandPtr mute = rows[1];
  session_->Reception().SetButton(true);
  session_->Reception().Start();

  // Ctrl held on Mute over two presses: Power's button first, then another.
  session_->Modes().StartLearning(mute);
  device_.QueuePress(Signal(1));
  ASSERT_TRUE(PumpUntil([&] { return frontEnd_.checks.size() == 1; }));
  ASSERT_EQ(frontEnd_.checks[0].Conflicts.size(), 1U);
  EXPECT_EQ(frontEnd_.checks[0].Conflicts[0].Kind, ConflictKind::kShadowed);
  EXPECT_TRUE(Logged(frontEnd_.lines, "row 1 (Mute) is shadowed by row 0 (Power)"));
  // The conflict is marked from both sides: Mute lists one partner and so does Power.
  ASSERT_EQ(session_->Modes().Marks().PartnersOf(mute.get()).size(), 1U);
  EXPECT_EQ(session_->Modes().Marks().PartnersOf(power.get()).size(), 1U);

  device_.QueuePress(Signal(2));
  ASSERT_TRUE(PumpUntil([&] { return frontEnd_.checks.size() == 2; }));
  // The two samples are Signal(1) and Signal(2), both taken in one learning, so they don't all
  // match. The second one differs from Power's signal, which removes the conflict and with it both
  // marks.
  EXPECT_EQ(frontEnd_.checks[1].Samples.Samples, 2U);
  EXPECT_FALSE(frontEnd_.checks[1].Samples.AllMatch());
  EXPECT_TRUE(Logged(frontEnd_.lines, "the 2 signals vary"));
  EXPECT_TRUE(session_->Modes().Marks().Empty()) << "learned again apart: resolved";

  // A new learning begins with no samples.
  session_->Modes().EndModes();
  session_->Modes().StartLearning(mute);
  device_.QueuePress(Signal(2));
  ASSERT_TRUE(PumpUntil([&] { return frontEnd_.checks.size() == 3; }));
  // One sample has nothing to be compared with, hence no pairs. Had the two earlier samples been
  // kept, this third one would have formed pairs with them.
  EXPECT_EQ(frontEnd_.checks[2].Samples.Pairs, 0U);
}

// One way a transmission can end. The cases fill the fields by position, so their order matters;
// the last three have defaults, and a case that changes a later one must also spell out those
// before it.
struct TransmitCase {
  const char* name;
  bool learned;
  bool deviceAnswers;
  const char* openError;
  TransmitOutcome::Result result;
  bool busy = false;
  int channel = 2;
  bool vanishes = false;
};

// GoogleTest finds this by the argument's type, so it must stay in the same namespace as the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const TransmitCase& c, std::ostream* out) {
  *out << c.name;
}

class CoreSessionTransmitTest : public CoreSessionTest,
                                public ::testing::WithParamInterface<TransmitCase> {};

TEST_P(CoreSessionTransmitTest, SendsALearnedSignalThroughAPortOfItsOwn) {
  const TransmitCase& c = GetParam();
  secondDeviceAnswers_ = c.deviceAnswers;
  secondPortError_ = c.openError;
  secondPortBusy_ = c.busy;
  secondDeviceVanishes_ = c.vanishes;
  const CommandPtr record =
      LoadTable({Record(1, "Power", "cnt?bt=1", c.learned ? Signal(5) : RemoteDataBlock{})})[0];
  std::optional<TransmitOutcome> outcome;
  // The first callable does the blocking exchange on the worker; the second receives its result
  // during the pump below, so the test thread is free in between.
  session_->RunOnWorker<TransmitOutcome>(
      [&] {
        return session_->Devices().Transmit(record, c.channel, session_->Reception().Device());
      },
      [&](TransmitOutcome o) { outcome = o; });
  ASSERT_TRUE(PumpUntil([&] { return outcome.has_value(); }));
  EXPECT_EQ(outcome->What, c.result) << outcome->Error;
  const bool sent = c.result == TransmitOutcome::Result::kSent;
  // The simulated device notes a channel when a signal reaches it. In the failing cases it must
  // have none, which shows that nothing was sent, whatever the outcome says.
  EXPECT_EQ(secondDevice_.TransmitChannel().has_value(), sent);
  if (sent) {
    EXPECT_EQ(*secondDevice_.TransmitChannel(), 2);
    EXPECT_EQ(secondDevice_.Transmitted(), Signal(5));
  }
  EXPECT_EQ(port_->OpenCount(), 0) << "reception's port is not touched";
  // The device is named in each outcome, even where the port was never opened, so a message can
  // say which one was meant.
  EXPECT_EQ(outcome->Device, "/dev/ttyS0");
  // A missing signal or a channel outside 0 to 3 is refused before opening, and a failed open
  // isn't counted. For NoSuchChannel, 4 < 4 is false, so zero openings are expected; DeviceSilent
  // passes all three conditions and expects one.
  const bool opened = c.openError[0] == '\0' && c.learned && c.channel < 4;
  // One port is made in each case, including those refused early: making a device doesn't open it.
  ASSERT_EQ(secondPorts_.size(), 1U);
  EXPECT_EQ(secondPorts_[0]->OpenCount(), opened ? 1 : 0);
  EXPECT_FALSE(secondPorts_[0]->IsOpen()) << "closed again";
}

// PortCannotOpen and PortBusy both fail at opening, and the busy flag alone decides between
// kPortError and kPortBusy. The name function gives each case a readable test name; GoogleTest
// requires these to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, CoreSessionTransmitTest,
    ::testing::Values(
        TransmitCase{"Sent", true, true, "", TransmitOutcome::Result::kSent},
        TransmitCase{"NothingLearned", false, true, "", TransmitOutcome::Result::kNoSignal},
        TransmitCase{"DeviceSilent", true, false, "", TransmitOutcome::Result::kNoConfirmation},
        TransmitCase{"PortCannotOpen", true, true, "no such device",
                     TransmitOutcome::Result::kPortError},
        TransmitCase{"PortBusy", true, true, "held by another program",
                     TransmitOutcome::Result::kPortBusy, true},
        TransmitCase{"NoSuchChannel", true, true, "", TransmitOutcome::Result::kNoSuchChannel,
                     false, 4},
        TransmitCase{"DeviceGoneDuringTheExchange", true, true, "",
                     TransmitOutcome::Result::kDeviceFailed, false, 2, true}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The LED test of the receiver options: the device their controls name, on a port of its own.
struct LedCase {
  const char* name;
  // Counts from one, while the device names count from zero: 3 becomes /dev/ttyS2 and 1 becomes
  // /dev/ttyS0. Zero names no device.
  int comPort;
  // A path given here wins over the port number, as in ByPath, where number 3 is ignored.
  const char* serialDevice;
  const char* openError;
  bool busy;
  LedFlashOutcome::Result result;
  const char* device;
};

void PrintTo(const LedCase& c, std::ostream* out) {
  *out << c.name;
}

class CoreSessionLedTest : public CoreSessionTest, public ::testing::WithParamInterface<LedCase> {};

// Follows the same path as the transmission test: the work runs on the worker and its outcome
// returns through the pump. The device comes from the values in the case, not from the saved
// settings.
TEST_P(CoreSessionLedTest, FlashesTheLedOfTheChosenDevice) {
  const LedCase& c = GetParam();
  secondPortError_ = c.openError;
  secondPortBusy_ = c.busy;
  std::optional<LedFlashOutcome> outcome;
  session_->RunOnWorker<LedFlashOutcome>(
      [&] {
        return session_->Devices().FlashLed(
            session_->Devices().ChosenDevice(c.comPort, c.serialDevice));
      },
      [&](LedFlashOutcome o) { outcome = o; });
  ASSERT_TRUE(PumpUntil([&] { return outcome.has_value(); }));
  EXPECT_EQ(outcome->What, c.result) << outcome->Error;
  EXPECT_EQ(outcome->Device, c.device);
  // Error text and success exclude each other: a flash leaves it empty, and each failure must
  // explain itself.
  EXPECT_EQ(outcome->Error.empty(), c.result == LedFlashOutcome::Result::kFlashed);
  EXPECT_EQ(secondDevice_.LedRequests(), c.result == LedFlashOutcome::Result::kFlashed ? 1 : 0);
  ASSERT_EQ(secondPorts_.size(), 1U);
  EXPECT_FALSE(secondPorts_[0]->IsOpen());
  EXPECT_EQ(port_->OpenCount(), 0) << "reception's port is not touched";
}

// The first two cases succeed and differ in how the device is named; the last two fail at opening.
// CannotOpen uses port number 0, so its outcome carries an empty device name.
INSTANTIATE_TEST_SUITE_P(Outcomes, CoreSessionLedTest,
                         ::testing::Values(LedCase{"ByPortNumber", 3, "", "", false,
                                                   LedFlashOutcome::Result::kFlashed, "/dev/ttyS2"},
                                           LedCase{"ByPath", 3, "/dev/pts/9", "", false,
                                                   LedFlashOutcome::Result::kFlashed, "/dev/pts/9"},
                                           LedCase{"Busy", 1, "", "held by another program", true,
                                                   LedFlashOutcome::Result::kPortBusy,
                                                   "/dev/ttyS0"},
                                           LedCase{"CannotOpen", 0, "", "no such device", false,
                                                   LedFlashOutcome::Result::kPortError, ""}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Checks the order of precedence: a path passed as argument, then the path in the settings, then
// the port number.
TEST_F(CoreSessionTest, TheConfiguredDeviceIsTheSettingsUnlessAPathIsGiven) {
  session_->UpdateSettings([](Settings& s) {
    s.App.COMPort = 4;
    s.App.SerialDevice.clear();
  });
  EXPECT_EQ(session_->Devices().ConfiguredDevice().COMPort, 4);
  EXPECT_EQ(session_->Devices().ConfiguredDevice().Path, "");
  EXPECT_EQ(session_->Devices().ConfiguredDevice("/dev/pts/3").Path, "/dev/pts/3");
  session_->UpdateSettings([](Settings& s) { s.App.SerialDevice = "/dev/ttyUSB0"; });
  EXPECT_EQ(session_->Devices().ConfiguredDevice().Path, "/dev/ttyUSB0");
  EXPECT_EQ(session_->Devices().ConfiguredDevice("/dev/pts/3").Path, "/dev/pts/3");
  const IrDeviceCapabilities can = session_->Devices().DeviceCapabilities();
  EXPECT_TRUE(can.CanTransmit && can.CanFlashLed);
  // Four channels means numbers 0 to 3, which is why the transmission test uses 4 as the first one
  // that doesn't exist.
  EXPECT_EQ(can.Channels, 4);
  for (const auto& port : secondPorts_)
    EXPECT_EQ(port->OpenCount(), 0) << "asking what a device can do opens nothing";
}

// A device that can neither transmit nor flash an LED: both are refused with a reason before
// anything is opened.
TEST(CoreSessionDeviceTest, WhatTheDeviceCannotDoIsRefusedBeforeItIsOpened) {
  testing::OwnerThreadDispatcher ui;
  RecordingFrontEnd frontEnd;
  auto clock = std::make_unique<FakeClock>(100000);
  // Taken before the clock is moved into the services, because the factory needs it each time it
  // makes a device.
  FakeClock& fakeClock = *clock;
  // Declared before the session, so the devices outlive the loans the session holds on them.
  std::vector<std::unique_ptr<testing::ScriptedIrDevice>> devices;
  PlatformServices services = testing::HeadlessServices();
  services.MakeIrDevice = [&](std::function<IrDeviceChoice()>, const IrDeviceContext&) {
    auto& device = devices.emplace_back(std::make_unique<testing::ScriptedIrDevice>(fakeClock));
    // The description reappears in the refusal messages below, so changing it means changing the
    // expected texts too.
    device->Can = {"receive-only infrared device", false, 0, false};
    return std::make_unique<testing::LentIrDevice>(*device);
  };
  services.Http = std::make_unique<ScriptedHttpTransport>();
  services.Clock = std::move(clock);
  auto storage = std::make_unique<MemoryStorage>();
  // The record has a signal, so the refusal can't come from having nothing to send.
  storage->records = {Record(0, "Power", "cnt?d=1", Signal(1))};
  services.Storage = std::move(storage);
  CoreSession session(std::move(services), frontEnd, ui);
  session.Load();
  const CommandPtr record = session.Rows().At(0);

  const TransmitOutcome sent =
      session.Devices().Transmit(record, 0, session.Devices().ConfiguredDevice());
  EXPECT_EQ(sent.What, TransmitOutcome::Result::kNotSupported);
  EXPECT_EQ(sent.Error, "the receive-only infrared device on /dev/scripted cannot transmit");
  const LedFlashOutcome flashed = session.Devices().FlashLed(session.Devices().ConfiguredDevice());
  EXPECT_EQ(flashed.What, LedFlashOutcome::Result::kNotSupported);
  EXPECT_EQ(flashed.Error, "the receive-only infrared device on /dev/scripted has no LED to flash");
  EXPECT_FALSE(session.Devices().DeviceCapabilities().CanTransmit);
  // Reception's device, then one each for Transmit, FlashLed and DeviceCapabilities. The count has
  // to be taken after all three calls.
  ASSERT_EQ(devices.size(), 4U) << "reception's, and one for each question";
  for (const auto& device : devices)
    EXPECT_EQ(device->Count("Open"), 0);
}

TEST_F(CoreSessionTest, AStopEndsReceptionWhereverItIs) {
  session_->Reception().SetButton(true);
  session_->Reception().Start();
  for (int stop = 0; stop < 5; ++stop) {
    // Waits for the open port so that each round stops a reception that is really at work, not one
    // still starting.
    ASSERT_TRUE(PumpUntil([&] { return session_->Reception().PortOpen(); }));
    session_->RequestStop();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(PumpUntil([&] { return !session_->Reception().Running(); }));
    // Stricter than the pump's ten seconds: a stop that takes seven would satisfy the wait but
    // fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    session_->FinishStop();
    // Shows that a finished stop allows a new start. The fifth round also starts reception again,
    // and the fixture's teardown then stops it.
    session_->Reception().Start();
  }
}

TEST_F(CoreSessionTest, CommandsTheUserStartsRunOnTheWorkerAndReportBack) {
  const CommandPtr record = LoadTable({Record(0, "T1", "cnt?d=1")})[0];
  session_->UpdateSettings([](Settings& s) { s.App.ControlAddress = "http://127.0.0.1:1/x/"; });
  std::optional<CommandOutcome> outcome;
  session_->RunOnWorker<CommandOutcome>([&] { return session_->RunCommand(record); },
                                        [&](CommandOutcome o) { outcome = o; });
  ASSERT_TRUE(PumpUntil([&] { return outcome.has_value(); }));
  EXPECT_TRUE(outcome->Ran);
  EXPECT_TRUE(outcome->Error.empty());
  ASSERT_EQ(http_->Requests().size(), 1U);
  // The address is the configured one with the record's command appended directly, so the setting
  // has to end in a slash.
  EXPECT_EQ(http_->Requests()[0].url, "http://127.0.0.1:1/x/cnt?d=1");
  EXPECT_EQ(frontEnd_.popups, std::vector<std::string>{"T1"});

  // The failure is queued before the work starts, so the connection test's request meets it. The
  // command above ran without a scripted reply and still succeeded.
  http_->Push(ScriptedHttpTransport::Failure());
  std::optional<ConnectionOutcome> connection;
  session_->RunOnWorker<ConnectionOutcome>(
      [&] { return session_->Recorder().TestConnection("http://127.0.0.1:1/x/cnt?test=0"); },
      [&](ConnectionOutcome o) { connection = o; });
  ASSERT_TRUE(PumpUntil([&] { return connection.has_value(); }));
  // An unreachable server is a normal result here: the outcome still arrives, with the reason as
  // text for the user.
  EXPECT_FALSE(connection->Reachable);
  EXPECT_EQ(connection->Reason, "connection refused");
}

}  // namespace
}  // namespace velmora
