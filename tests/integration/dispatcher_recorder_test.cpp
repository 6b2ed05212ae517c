// The dispatcher against the recorder simulator over 127.0.0.1, through the real HTTP stack.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "command_table/command_category.h"
#include "common/core_texts.h"
#include "execution/dispatcher.h"
#include "matching/bit_pattern.h"
#include "platform/http/curl_http_transport.h"
#include "support/fakes/no_desktop.h"
#include "support/fakes/owner_thread_dispatcher.h"
#include "support/fakes/scan_answers.h"
#include "support/recorder_sim_process.h"
#include "support/temp_folder.h"
#include "web/command_scan.h"
#include "web/http_access.h"

namespace velmora {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::NoDesktop;
using testing::OwnerThreadDispatcher;
using testing::RecorderSimProcess;
using testing::TempFolder;

class PopupTexts : public INotifier {
 public:
  void ShowPopupMessage(const std::string& text) override { texts.push_back(text); }
  void ShowPopupProgress(int, int) override {}
  void ShowSampleMessage(std::function<void()>) override {}
  std::vector<std::string> texts;
};

// Three tuners; the first two with three channels each.
constexpr const char* kRecorder =
    "tuner Alpha\nchannel A1\nchannel A2\nchannel A3\n"
    "tuner Beta\nchannel B1\nchannel B2\ncurrent\nchannel B3\n"
    "tuner Gamma\nchannel G1\n";

// GoogleTest builds a new fixture for each test, so every test gets its own simulator, table and
// settings, and what one test sets on the recorder can't leak into the next.
class DispatcherRecorderTest : public ::testing::Test {
 protected:
  // The dispatcher gets its settings through a callback that reads settings_ at the time of the
  // call, so a test can switch a mode or the address after construction and the next command
  // follows it.
  DispatcherRecorderTest()
      : sim_(Args(folder_)),
        http_(transport_, credentials_),
        dispatcher_({http_, table_, desktop_, desktop_, desktop_, popups_,
                     [this] { return settings_; },
                     [this](std::string_view line) { log_.emplace_back(line); }, nullptr}) {
    settings_.ControlAddress = sim_.BaseUrl();
    testing::ResetConfirmed yes;
    // Fills table_ from the simulator's pages. Find depends on these records, so the scan has to
    // come before any lookup.
    CommandScan(http_, table_, yes).Run(settings_.ControlAddress, false);
    // Drops the scan's own page requests, which would otherwise head the first list that Requests
    // returns.
    sim_.ClearLog();
  }

  // Static because it runs in the initializer list, when only folder_ exists. Besides building the
  // arguments it writes the configuration, and closing the file flushes it before the simulator
  // starts reading.
  static std::vector<std::string> Args(const TempFolder& folder) {
    const std::string config = folder.PathOf("recorder.txt");
    FILE* file = std::fopen(config.c_str(), "w");
    std::fputs(kRecorder, file);
    std::fclose(file);
    return {"--config", config, "--viewed", "none"};
  }

  // Several tuners can have a record with the same caption, such as kTextRecord, and then only the
  // before-command tells them apart: "cnt?d=1" or "cnt?d=2". The default matches records without
  // one. A miss fails the test but still returns an empty record, so the caller never dereferences
  // null.
  CommandPtr Find(int category, const std::string& caption, const std::string& before = {}) {
    auto access = table_.Lock();
    for (const CommandPtr& record : access.Records()) {
      if (record->Category == category && record->Caption == caption &&
          record->BeforeCommand == before) {
        return record;
      }
    }
    ADD_FAILURE() << "no record " << caption;
    return std::make_shared<TVelmoraCommands>();
  }

  // The pages requested since the last call, as page texts.
  std::vector<std::string> Requests() {
    std::vector<std::string> pages;
    for (const std::string& entry : sim_.Log()) {
      const auto start = entry.find("/nobody/");
      const auto end = entry.find(' ', start);
      // Eight is the length of "/nobody/". For "/nobody/cnt?d=1 " the space lies 15 characters
      // after the start, which leaves the 7 characters "cnt?d=1".
      pages.push_back(entry.substr(start + 8, end - start - 8));
    }
    sim_.ClearLog();
    return pages;
  }

  // Members are built in this order and destroyed in reverse: the folder must exist before the
  // simulator gets its configuration path, and the dispatcher comes last because it is built from
  // the members above it.
  TempFolder folder_{"velmora-dispatcher-recorder"};
  RecorderSimProcess sim_;
  CurlHttpTransport transport_;
  testing::NoCredentials credentials_;
  HttpAccess http_;
  CommandTable table_;
  NoDesktop desktop_;
  PopupTexts popups_;
  OwnerThreadDispatcher ui_;
  DispatchSettings settings_;
  std::vector<std::string> log_;
  Dispatcher dispatcher_;
};

// The channel is requested by the hash of its name, not by its position, so the simulator's state
// is checked too: it must have resolved the hash back to A2 on tuner 1.
TEST_F(DispatcherRecorderTest, ChannelCommandSelectsItsTunerThenTunes) {
  dispatcher_.RunCommand(Find(ccChannelSelect, "A2", "cnt?d=1"));
  EXPECT_THAT(Requests(), ElementsAre("cnt?d=1", "cnt?z=" + std::to_string(TextHash("A2"))));
  const auto state = sim_.State();
  EXPECT_EQ(state.at("current_tuner"), "1");
  EXPECT_EQ(state.at("tuner.1.channel_name"), "A2");
}

// Tuners 1 and 3 are each selected and sent cnt?bt=1 before tuner 2 is touched. Tuner 2 then gets
// the same page because it isn't being viewed yet; in the second run it already is, and the page
// is left out.
TEST_F(DispatcherRecorderTest, ExclusiveModeStopsTheOtherViewedTuners) {
  sim_.Control("/_sim/set?viewed=1,3");
  settings_.ExclusiveMode = true;
  dispatcher_.RunCommand(Find(ccChannelSelect, "B1", "cnt?d=2"));
  EXPECT_THAT(Requests(), ElementsAreArray(std::vector<std::string>{
                              "cnt?d=0", "cnt?d=1", "cnt?bt=1", "cnt?d=3", "cnt?bt=1", "cnt?d=2",
                              "cnt?bt=1", "cnt?z=" + std::to_string(TextHash("B1"))}));

  // Its own tuner alone being viewed stops nothing.
  sim_.Control("/_sim/set?viewed=2");
  dispatcher_.RunCommand(Find(ccChannelSelect, "B1", "cnt?d=2"));
  EXPECT_THAT(Requests(),
              ElementsAre("cnt?d=0", "cnt?d=2", "cnt?z=" + std::to_string(TextHash("B1"))));
}

// With sharing on, a matched command first fetches "cnt?" to learn the current tuner. A record for
// another tuner ends there with false and sends nothing more; the record for tuner 1 goes on to
// its before-command and its command.
TEST_F(DispatcherRecorderTest, TunerShareRunsOnlyTheButtonOfTheCurrentTuner) {
  settings_.TunerShare = true;
  sim_.Control("/_sim/set?current=1");
  EXPECT_FALSE(dispatcher_.RunMatchedCommand(Find(ccControl, std::string(kTextRecord), "cnt?d=2")));
  EXPECT_THAT(Requests(), ElementsAre("cnt?"));
  EXPECT_TRUE(dispatcher_.RunMatchedCommand(Find(ccControl, std::string(kTextRecord), "cnt?d=1")));
  EXPECT_THAT(Requests(), ElementsAre("cnt?", "cnt?d=1", "cnt?bt=2"));
}

// Of three tuners, up from 3 gives 1 and down from 1 gives 3. The second step relies on the first
// having really moved the simulator to tuner 1.
TEST_F(DispatcherRecorderTest, TunerStepsWrapAround) {
  sim_.Control("/_sim/set?current=3");
  dispatcher_.RunCommand(Find(ccMultiControl, std::string(kTextTunerUp)));
  EXPECT_THAT(Requests(), ElementsAre("cnt?", "cnt?d=1"));
  dispatcher_.RunCommand(Find(ccMultiControl, std::string(kTextTunerDown)));
  EXPECT_THAT(Requests(), ElementsAre("cnt?", "cnt?d=3"));
  EXPECT_EQ(sim_.State().at("current_tuner"), "3");
}

TEST_F(DispatcherRecorderTest, ChannelStepsGoFromTheMarkedChannelAndWrapAround) {
  // Beta's current channel is B2: up selects B1, down B3; from B1 up wraps to B3.
  const CommandPtr up = Find(ccMultiControl, std::string(kTextChannelUp), "cnt?d=2");
  dispatcher_.RunCommand(up);
  EXPECT_EQ(sim_.State().at("tuner.2.channel_name"), "B1");
  dispatcher_.RunCommand(up);
  EXPECT_EQ(sim_.State().at("tuner.2.channel_name"), "B3");
  // Requests wasn't called between the two steps, so this one list holds the pages of both, two
  // for each step.
  EXPECT_THAT(Requests(), ElementsAre("cnt?d=2", "cnt?z=" + std::to_string(TextHash("B1")),
                                      "cnt?d=2", "cnt?z=" + std::to_string(TextHash("B3"))));
}

TEST_F(DispatcherRecorderTest, UnreachableRecorderStillShowsAndNeverFails) {
  // The records were scanned from the simulator in the constructor, so Find still works after the
  // address is pointed elsewhere.
  settings_.ControlAddress = "http://127.0.0.1:9/nobody/";
  settings_.TunerShare = true;
  dispatcher_.RunCommand(Find(ccChannelSelect, "A1", "cnt?d=1"));
  EXPECT_EQ(popups_.texts.back(), "A1");
  // Nothing marks the current tuner, so the first tuner counts as current.
  EXPECT_TRUE(dispatcher_.RunMatchedCommand(Find(ccChannelSelect, "A1", "cnt?d=1")));
  EXPECT_FALSE(dispatcher_.RunMatchedCommand(Find(ccChannelSelect, "B1", "cnt?d=2")));
  // A channel step finds no channel and says so.
  dispatcher_.RunCommand(Find(ccMultiControl, std::string(kTextChannelUp), "cnt?d=1"));
  ASSERT_FALSE(log_.empty());
  EXPECT_NE(log_.back().find("no channel"), std::string::npos);
  EXPECT_TRUE(Requests().empty());
}

}  // namespace
}  // namespace velmora
