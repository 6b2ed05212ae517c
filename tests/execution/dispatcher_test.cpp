/*
 * Runs single commands through a Dispatcher whose page fetcher, support windows, keyboard, program
 * launcher and popups are all fakes, and checks what reaches each of them. The fixture owns the
 * fakes, the command table and the settings; a test scripts pages or window state, calls
 * RunCommand, RunMatchedCommand or ShowMatched, then reads the recorded requests, messages, popups
 * and log lines. The dispatcher keeps state between calls, such as the chosen support window and
 * whether the sample message is showing, so the order of calls within a test matters. The fakes
 * accumulate too, which is why loops clear their records or remember where a case began.
 */
#include "execution/dispatcher.h"

#include <gtest/gtest.h>

#include <map>

#include "command_table/command_codes.h"
#include "common/core_texts.h"
#include "matching/bit_pattern.h"
#include "support/fakes/owner_thread_dispatcher.h"
#include "support/fakes/scripted_page_fetcher.h"
#include "web/vivu_html_parser.h"

namespace velmora {
namespace {

using testing::OwnerThreadDispatcher;
using testing::ScriptedPageFetcher;

// Pages() cuts this many characters off each request, so a scripted page or expected URL has to be
// built from this same prefix.
const std::string kAddress = "http://rec/nobody/";

// Support windows that answer like a viewer: volume, mute, audio and screen mode.
class FakeBus : public ISupportWindowBus {
 public:
  // A viewer's state as it stands before any message; the expected popups are worked out from
  // these values, for example volume 50 plus one step of 10 shows 60/100.
  struct Window {
    int volume = 50;
    int mute = 0;
    int audio = 0;
    int screen = 0;
    bool answers = true;
  };

  bool IsAvailable() const override { return available; }
  // Only this list decides which windows are found, front-most first. An entry in the windows map
  // alone does not make a window visible to the dispatcher.
  std::vector<SupportWindowId> EnumerateSupportWindows() override { return order; }
  SupportWindowReply Send(SupportWindowId id, std::uint32_t message, std::int32_t wParam,
                          std::int32_t lParam) override {
    // Recorded before the check for an answer, so messages to a silent window are listed as well.
    sent.push_back({id, message, wParam, lParam});
    // An id seen for the first time gets a default Window here, so a test need only put the id in
    // the order list.
    Window& w = windows[id];
    // A silent window also keeps its state: the message is dropped before the switch can apply it.
    if (!w.answers)
      return {0, SupportWindowSendStatus::kNoAnswer};
    std::int32_t result = 0;
    switch (message) {
      case kMessageVolume:
        // wParam is a signed step, not a level, and the result is held within 0 to 100.
        w.volume = std::clamp(w.volume + wParam, 0, 100);
        break;
      case kMessageVolumeRead:
        result = w.volume;
        break;
      case kMessageMute:
        w.mute = !w.mute;
        break;
      case kMessageMuteRead:
        // Bit 0x100 is set in both states, so code that tested the whole value for non-zero would
        // take an unmuted window for a muted one.
        result = w.mute ? 0x101 : 0x100;
        break;  // only the low byte counts
      case kMessageAudioMode:
        // Cycles 0, 1, 2 and back to 0; the first step from the default gives 1, which the message
        // test expects to be shown as left audio.
        w.audio = (w.audio + 1) % 3;
        break;
      case kMessageAudioModeRead:
        result = w.audio;
        break;
      case kMessageScreenMode:
        // One message both sets and reads: lParam 1 asks for the mode, other values set it from
        // wParam. The answer has bit 0x80 added, so mode 3 reads as 0x83.
        if (lParam == 1)
          result = w.screen | 0x80;
        else
          w.screen = wParam;
        break;
      case kMessageScreenModeStep:
        // Five modes, 0 to 4: a step from 3 gives 4, and one from 4 gives 0.
        w.screen = (w.screen + 1) % 5;
        break;
      // Messages without a case, such as full screen, still count as answered, with result 0 and
      // no change of state.
      default:
        break;
    }
    return {result, SupportWindowSendStatus::kAnswered};
  }
  bool Post(SupportWindowId, std::uint32_t, std::int32_t, std::int32_t) override { return true; }
  bool BringToFront(SupportWindowId id) override {
    raised.push_back(id);
    return true;
  }

  struct Sent {
    SupportWindowId id;
    std::uint32_t message;
    std::int32_t wParam, lParam;
  };
  bool available = true;
  std::vector<SupportWindowId> order;
  std::map<SupportWindowId, Window> windows;
  std::vector<Sent> sent;
  std::vector<SupportWindowId> raised;
};

class FakeKeys : public IKeySynthesizer {
 public:
  bool IsAvailable() const override { return true; }
  // The key is recorded whatever the status says, so a listed key does not mean that the stroke
  // was reported as sent.
  KeyStrokeStatus KeyDownUp(int virtualKey) override {
    keys.push_back(virtualKey);
    return status;
  }
  std::vector<int> keys;
  KeyStrokeStatus status = KeyStrokeStatus::kSent;
};

class FakeLauncher : public IProgramLauncher {
 public:
  // The error text is written only on failure, and the line is recorded in both cases.
  bool Launch(const std::string& commandLine, std::string& error) override {
    lines.push_back(commandLine);
    if (!succeed)
      error = "No such file or directory";
    return succeed;
  }
  std::vector<std::string> lines;
  bool succeed = true;
};

class RecordingNotifier : public INotifier {
 public:
  void ShowPopupMessage(const std::string& text) override { shown.push_back(text); }
  void ShowPopupProgress(int position, int max) override {
    shown.push_back(std::to_string(position) + "/" + std::to_string(max));
  }
  // Keeps the callback instead of calling it, so the message stays on screen until the test calls
  // dismiss in the user's place.
  void ShowSampleMessage(std::function<void()> dismissed) override {
    ++samples;
    dismiss = std::move(dismissed);
  }
  std::vector<std::string> shown;
  std::atomic<int> samples{0};
  std::function<void()> dismiss;
};

CommandPtr Record(int category, std::string caption, std::string command, int subscription = 0,
                  std::string before = {}) {
  auto record = std::make_shared<TVelmoraCommands>();
  record->Category = static_cast<std::uint8_t>(category);
  record->Caption = std::move(caption);
  record->Command = std::move(command);
  record->Subscription = subscription;
  record->BeforeCommand = std::move(before);
  // Comes after the fields are filled in, so that whatever is derived from them sees their final
  // values.
  record->UpdateDerivedTexts();
  return record;
}

class DispatcherTest : public ::testing::Test {
 protected:
  // Settings are passed as a function that returns a fresh copy, so a test may change settings_
  // after construction and the dispatcher sees it the next time it asks.
  DispatcherTest()
      : dispatcher_(
            {fetcher_, table_, bus_, keys_, launcher_, notifier_, [this] { return settings_; },
             [this](std::string_view line) { log_.emplace_back(line); }, [this] { ++matched_; }}) {
    settings_.ControlAddress = kAddress;
  }

  // Requests as page texts, without the control address.
  std::vector<std::string> Pages(std::size_t from = 0) const {
    std::vector<std::string> pages;
    const std::vector<std::string> urls = fetcher_.Requests();
    // The fetcher's list grows through the whole test; passing its earlier size as `from` leaves
    // only the requests made since. A `from` at or past the end gives an empty list.
    for (std::size_t i = from; i < urls.size(); ++i)
      pages.push_back(urls[i].substr(kAddress.size()));
    return pages;
  }

  // The tuner commands carry the same "cnt?d=N" texts as the links ScriptViewing writes, which
  // lets a page entry be matched to a table record.
  void AddTuners() {
    table_.Append(Record(0, "T1", "cnt?d=1"));
    table_.Append(Record(0, "T2", "cnt?d=2"));
    table_.Append(Record(0, "T3", "cnt?d=3"));
  }

  // The tuner list with the given tuners viewed, and "cnt?" showing `current` without a link.
  void ScriptViewing(std::vector<int> viewed, int current) {
    std::string list;
    std::string page;
    for (int t = 1; t <= 3; ++t) {
      // The two pages mark different things: the background colour in the list says a tuner is
      // being viewed, while the missing link on "cnt?" says it is the current one. Several tuners
      // can be viewed, but at most one is current.
      const bool isViewed = std::find(viewed.begin(), viewed.end(), t) != viewed.end();
      list += std::string(isViewed ? "<td bgcolor=\"#ce9886\">" : "<td>") +
              "<a href=\"cnt?d=" + std::to_string(t) + "\">T" + std::to_string(t) + "</a></td>";
      page += t == current
                  ? "<b>T" + std::to_string(t) + "</b>"
                  : "<a href=\"cnt?d=" + std::to_string(t) + "\">T" + std::to_string(t) + "</a>";
    }
    fetcher_.SetPage(kAddress + "cnt?d=0", list);
    fetcher_.SetPage(kAddress + "cnt?", page + "<a href=\"cnt?bt=1\">B</a>");
  }

  ScriptedPageFetcher fetcher_;
  CommandTable table_;
  FakeBus bus_;
  FakeKeys keys_;
  FakeLauncher launcher_;
  RecordingNotifier notifier_;
  OwnerThreadDispatcher ui_;
  DispatchSettings settings_;
  std::vector<std::string> log_;
  int matched_ = 0;
  // Declared last because members are built in this order and destroyed in reverse: the fakes
  // exist before the dispatcher receives them and outlive it.
  Dispatcher dispatcher_;
};

TEST_F(DispatcherTest, WebCommandRequestsInExclusiveMode) {
  struct Case {
    const char* name;
    bool exclusive;
    std::vector<int> viewed;
    std::string command;
    std::vector<std::string> pages;
  };
  // In the longest case the list shows 1 and 3 viewed. Each is selected and sent "cnt?bt=1", then
  // the record's own tuner 2 is selected and, not being viewed, gets the same button before
  // "cnt?z=5" goes out. When 2 is the only one viewed, or nothing is, no button is sent.
  const Case cases[] = {
      {"exclusive off", false, {1, 3}, "cnt?z=5", {"cnt?d=2", "cnt?z=5"}},
      {"nothing viewed", true, {}, "cnt?z=5", {"cnt?d=0", "cnt?d=2", "cnt?z=5"}},
      {"only its own tuner viewed", true, {2}, "cnt?z=5", {"cnt?d=0", "cnt?d=2", "cnt?z=5"}},
      {"two other tuners viewed",
       true,
       {1, 3},
       "cnt?z=5",
       {"cnt?d=0", "cnt?d=1", "cnt?bt=1", "cnt?d=3", "cnt?bt=1", "cnt?d=2", "cnt?bt=1", "cnt?z=5"}},
      {"button commands are left alone", true, {1}, "cnt?bt=2", {"cnt?d=2", "cnt?bt=2"}},
  };
  AddTuners();
  for (const Case& c : cases) {
    const std::size_t before = fetcher_.Requests().size();
    ScriptViewing(c.viewed, 2);
    settings_.ExclusiveMode = c.exclusive;
    notifier_.shown.clear();
    // A "z=" command is made category 3 and a button command category 1, since the exclusive steps
    // depend on the kind of command. The last argument is the BeforeCommand, which accounts for
    // the "cnt?d=2" in each expected list.
    dispatcher_.RunCommand(
        Record(c.command.find("z=") != std::string::npos ? 3 : 1, "Ch", c.command, 0, "cnt?d=2"));
    EXPECT_EQ(Pages(before), c.pages) << c.name;
    // One popup per command, however many requests it took.
    EXPECT_EQ(notifier_.shown, std::vector<std::string>{"Ch"}) << c.name;
  }
}

TEST_F(DispatcherTest, WebCommandWithNothingToSendOnlyShowsItsCaption) {
  dispatcher_.RunCommand(Record(0, "Empty", ""));
  EXPECT_TRUE(fetcher_.Requests().empty());
  EXPECT_EQ(notifier_.shown, std::vector<std::string>{"Empty"});
}

TEST_F(DispatcherTest, TunerShareRunsOnlyTheCurrentTunersButton) {
  AddTuners();
  // Tuner 1 is the current one, so the record whose BeforeCommand is "cnt?d=2" has to be refused
  // and the one with "cnt?d=1" accepted.
  ScriptViewing({}, 1);
  settings_.TunerShare = true;
  const CommandPtr ofTuner2 = Record(1, "Power", "cnt?bt=1", 0, "cnt?d=2");
  const CommandPtr ofTuner1 = Record(1, "Power", "cnt?bt=1", 0, "cnt?d=1");
  EXPECT_FALSE(dispatcher_.RunMatchedCommand(ofTuner2));
  // The refusal costs one request, the page that tells the current tuner; neither the tuner
  // selection nor the button is sent.
  EXPECT_EQ(Pages(), std::vector<std::string>{"cnt?"});
  EXPECT_TRUE(dispatcher_.RunMatchedCommand(ofTuner1));
  EXPECT_EQ(matched_, 2) << "the orange lamp lights at every call";

  settings_.TunerShare = false;
  EXPECT_TRUE(dispatcher_.RunMatchedCommand(ofTuner2));
}

TEST_F(DispatcherTest, TunerShareWithoutTunerCommandsRefuses) {
  // The table is empty here, so no tuner command can be matched to the current tuner, and the
  // channel command is refused rather than let through.
  settings_.TunerShare = true;
  EXPECT_FALSE(dispatcher_.RunMatchedCommand(Record(3, "Ch", "cnt?z=1", 0, "cnt?d=1")));
  // Other kinds are not subject to the rule.
  EXPECT_TRUE(dispatcher_.RunMatchedCommand(Record(0, "T", "cnt?d=1")));
}

TEST_F(DispatcherTest, MatchOnlyShownLightsTheLampAndRunsNothing) {
  const CommandPtr record = Record(0, "T", "cnt?d=1");
  dispatcher_.ShowMatched(record);
  dispatcher_.ShowMatched(record);
  EXPECT_EQ(matched_, 2);
  EXPECT_TRUE(fetcher_.Requests().empty());
  EXPECT_FALSE(record->Found) << "the match pass marks, not the dispatcher";
}

TEST_F(DispatcherTest, TunerStepWrapsAround) {
  AddTuners();
  struct Case {
    int current;
    int direction;
    std::string selected;
  };
  // Steps follow the row order T1, T2, T3: forward from 3 wraps to 1, and back from 1 wraps to 3.
  const Case cases[] = {{3, +1, "cnt?d=1"}, {1, -1, "cnt?d=3"}, {2, +1, "cnt?d=3"}};
  for (const Case& c : cases) {
    ScriptViewing({}, c.current);
    notifier_.shown.clear();
    const auto before = fetcher_.Requests().size();
    dispatcher_.RunCommand(Record(5, "Tuner", "32828", c.direction));
    const auto pages = Pages();
    // Each step makes exactly two requests, the second being the selection. Stopping here on a
    // mismatch also keeps back() from being called on an empty list.
    ASSERT_EQ(pages.size(), before + 2);
    EXPECT_EQ(pages.back(), c.selected);
  }
}

TEST_F(DispatcherTest, ChannelStepSelectsTheNeighbourOfTheMarkedChannel) {
  // The font colour is the only difference between the current channel and the others.
  const auto link = [](const std::string& name, bool current) {
    return "<a href=\"http://search.velmora-tv.example/s\">" +
           std::string(current ? "<font color=\"#d8f840\">" : "<font>") + name + "</font></a>";
  };
  struct Case {
    const char* name;
    std::string page;
    int direction;
    std::string selected;  // caption shown
  };
  const std::string withImage =
      "<a href=\"http://search.velmora-tv.example/s\"><img src=x>NoCh</a>";
  // Direction runs against the list index: +1 moves towards the start and -1 towards the end. With
  // A, B, C and B marked, +1 gives A and -1 gives C.
  const Case cases[] = {
      {"up selects the one listed before", link("A", false) + link("B", true) + link("C", false),
       +1, "A"},
      {"down selects the one after", link("A", false) + link("B", true) + link("C", false), -1,
       "C"},
      {"down wraps to the first", link("A", false) + link("B", false) + link("C", true), -1, "A"},
      {"none marked: up gives the last", link("A", false) + link("B", false), +1, "B"},
      {"none marked: down gives the first", link("A", false) + link("B", false), -1, "A"},
      {"an image drops the entry", withImage + link("A", false) + link("B", true), +1, "A"},
  };
  for (const Case& c : cases) {
    fetcher_.SetPage(kAddress + "cnt?", c.page);
    notifier_.shown.clear();
    dispatcher_.RunCommand(Record(5, "Step", "32819", c.direction));
    ASSERT_EQ(notifier_.shown.size(), 1U) << c.name;
    EXPECT_EQ(notifier_.shown[0], c.selected) << c.name;
    // The channel is requested by the hash of its caption, so the selection depends on the name
    // read from the page and not on its position.
    EXPECT_EQ(Pages().back(), "cnt?z=" + std::to_string(TextHash(c.selected))) << c.name;
  }
}

TEST_F(DispatcherTest, ChannelStepOfItsOwnTunerReadsTheTunersPage) {
  // Only the tuner's own page is scripted. Reading it takes the place of reading "cnt?", so two
  // requests are enough; X is unmarked, and a step down then takes the first entry.
  fetcher_.SetPage(kAddress + "cnt?d=2", "<a href=\"http://search.velmora-tv.example/s\">X</a>");
  dispatcher_.RunCommand(Record(5, "Step", "32818", -1, "cnt?d=2"));
  EXPECT_EQ(Pages(),
            (std::vector<std::string>{"cnt?d=2", "cnt?z=" + std::to_string(TextHash("X"))}));
}

TEST_F(DispatcherTest, ChannelStepWithoutChannelsDoesNothingAndSaysSo) {
  dispatcher_.RunCommand(Record(5, "Step", "32819", 1));  // unreachable: empty page
  EXPECT_TRUE(notifier_.shown.empty());
  ASSERT_EQ(log_.size(), 1U);
  EXPECT_NE(log_[0].find("no channel"), std::string::npos);
}

TEST_F(DispatcherTest, TokenizerErrorsPassToTheMainThreadButNotOutOfAMatch) {
  // This text makes the tokenizer throw. RunCommand lets the exception reach its caller, while
  // RunMatchedCommand turns it into a log line and still returns true.
  fetcher_.SetPage(kAddress + "cnt?", "a > b");
  EXPECT_THROW(dispatcher_.RunCommand(Record(5, "Step", "32819", 1)), EVivuError);
  EXPECT_TRUE(dispatcher_.RunMatchedCommand(Record(5, "Step", "32819", 1)));
  ASSERT_FALSE(log_.empty());
  // rfind with position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(log_.back().rfind("Command Error: ", 0), 0U);
}

TEST_F(DispatcherTest, SupportWindowMessagesAndWhatTheyShow) {
  bus_.order = {7};
  struct Case {
    const char* command;
    int subscription;
    std::uint32_t message;
    std::int32_t wParam;
    std::string shown;
  };
  // The rows share window 7 and build on each other, so their order matters. Volume goes 50, 60,
  // 50, then 40, because 0x7FFFFFFF * 10 is 0x4FFFFFFF6, whose low 32 bits are -10. INT32_MIN * 10
  // leaves 0 in the low 32 bits, so it stays at 40. Mute goes on and then off, and the screen step
  // starts from the mode 3 set one row earlier.
  const Case cases[] = {
      {"32770", +1, kMessageVolume, 10, "60/100"},
      {"32770", -1, kMessageVolume, -10, "50/100"},
      // A hand-edited value out of range wraps around in 32 bits (0x7FFFFFFF * 10).
      {"32770", INT32_MAX, kMessageVolume, -10, "40/100"},
      {"32770", INT32_MIN, kMessageVolume, 0, "40/100"},
      {"32772", 0, kMessageMute, 0, std::string(kTextMute)},
      {"32772", 0, kMessageMute, 0, std::string(kTextMuteOff)},
      {"32774", 0, kMessageAudioMode, 0, std::string(kTextLeftAudio)},
      {"32777", 3, kMessageScreenMode, 3, std::string(kTextScreen43SideCut)},
      {"32778", 0, kMessageScreenModeStep, 0, std::string(kTextScreen43)},
  };
  for (const Case& c : cases) {
    bus_.sent.clear();
    notifier_.shown.clear();
    dispatcher_.RunCommand(Record(2, "X", c.command, c.subscription));
    ASSERT_FALSE(bus_.sent.empty()) << c.command;
    // Only the first message is the command itself; later ones may be the questions that fetch the
    // value to show.
    EXPECT_EQ(bus_.sent[0].message, c.message) << c.command;
    EXPECT_EQ(bus_.sent[0].wParam, c.wParam) << c.command;
    EXPECT_EQ(notifier_.shown, std::vector<std::string>{c.shown}) << c.command;
  }
  bus_.sent.clear();
  dispatcher_.RunCommand(Record(2, "Full", "32775"));
  EXPECT_EQ(bus_.sent.size(), 1U) << "full screen asks nothing back";
  dispatcher_.RunCommand(Record(2, "Select", "32868"));
  EXPECT_EQ(bus_.raised, std::vector<SupportWindowId>{7});
  bus_.sent.clear();
  // Two ways to miss: "volume" is not a number, and 32900 is a number with no support-window
  // action behind it. Neither sends a message.
  dispatcher_.RunCommand(Record(2, "Bad", "volume"));
  dispatcher_.RunCommand(Record(2, "Outside", "32900"));
  EXPECT_TRUE(bus_.sent.empty());
}

// Each call builds on what the earlier ones remembered. The first search returns none but keeps
// the order 1, 2, from which the second picks 1. When 1 disappears, the order last found was 3, 2,
// 1, so 3 is the first one still present.
TEST_F(DispatcherTest, FindSupportWindowKeepsItsChoice) {
  bus_.order = {1, 2};
  EXPECT_EQ(dispatcher_.FindSupportWindow(), 0U) << "two at the first search: none";
  EXPECT_EQ(dispatcher_.FindSupportWindow(), 1U) << "then the one front-most before";
  bus_.order = {3, 2, 1};
  dispatcher_.RunCommand(Record(2, "Full", "32775"));
  EXPECT_EQ(bus_.sent.back().id, 1U) << "a chosen window stays while it exists";
  bus_.order = {3, 2};
  dispatcher_.RunCommand(Record(2, "Full", "32775"));
  EXPECT_EQ(bus_.sent.back().id, 3U) << "else the first still there, in the order found last";
  bus_.order = {4};
  EXPECT_EQ(dispatcher_.FindSupportWindow(), 4U) << "a single newcomer";
}

TEST_F(DispatcherTest, SilentWindowCountsAsZeroAndIsLogged) {
  bus_.order = {1};
  // Indexing creates the window before the first message, so it is silent from the start.
  bus_.windows[1].answers = false;
  dispatcher_.RunCommand(Record(2, "Vol", "32770", 1));
  EXPECT_EQ(notifier_.shown, std::vector<std::string>{"0/100"});
  // The volume step and the reading after it both go unanswered, and each leaves a line.
  EXPECT_EQ(log_.size(), 2U);
}

TEST_F(DispatcherTest, WithoutADisplayItSaysSoOnce) {
  bus_.available = false;
  keys_.status = KeyStrokeStatus::kUnavailable;
  // Six commands of two kinds leave a single line, so the notice is shared between key strokes and
  // support windows and not given once for each.
  for (int i = 0; i < 3; ++i) {
    dispatcher_.RunCommand(Record(7, "Key", "A"));
    dispatcher_.RunCommand(Record(2, "Vol", "32770", 1));
  }
  EXPECT_EQ(log_, std::vector<std::string>{
                      "No X display: support-window commands and key strokes do nothing"});
  EXPECT_TRUE(notifier_.shown.empty());
}

TEST_F(DispatcherTest, ProgramsKeysAndOtherKinds) {
  // For a program command the return value is the launcher's own result, and the line arrives with
  // its quotes untouched, so splitting it is left to the launcher.
  EXPECT_TRUE(dispatcher_.RunCommand(Record(6, "Cmd", "/bin/echo 'a b'")));
  EXPECT_EQ(launcher_.lines, std::vector<std::string>{"/bin/echo 'a b'"});
  launcher_.succeed = false;
  EXPECT_FALSE(dispatcher_.RunCommand(Record(6, "Cmd", "/nonexistent")));
  ASSERT_EQ(log_.size(), 1U);
  EXPECT_NE(log_[0].find("/nonexistent"), std::string::npos);

  auto hotKey = Record(7, "Key", "Ctrl + A");
  // The stroke comes from the HotKey field, not from the text "Ctrl + A": 0x4000 | 0x41 is passed
  // on whole as 0x4041.
  hotKey->HotKey = 0x4000 | 0x41;
  dispatcher_.RunCommand(hotKey);
  EXPECT_EQ(keys_.keys, std::vector<int>{0x4041}) << "the synthesiser presses the low byte only";

  // The command text would be a valid page request, so the empty request list shows that the
  // category alone decides.
  dispatcher_.RunCommand(Record(9, "Unknown kind", "cnt?d=1"));
  EXPECT_TRUE(fetcher_.Requests().empty());
}

TEST_F(DispatcherTest, SampleMessageShowsOnceAtATimeWithoutWaitingForTheUser) {
  dispatcher_.RunCommand(Record(4, "Test", "Command"));
  dispatcher_.RunCommand(Record(4, "Test", "Command"));  // still on screen: nothing
  EXPECT_TRUE(dispatcher_.SampleShowing());
  EXPECT_EQ(notifier_.samples, 1);
  // Calling the stored callback is what clears the showing state; without it, the third command
  // would be ignored like the second.
  notifier_.dismiss();
  EXPECT_FALSE(dispatcher_.SampleShowing());
  dispatcher_.RunCommand(Record(4, "Test", "Command"));
  EXPECT_EQ(notifier_.samples, 2);
}

// The whole text must be a number that fits, so "12a" and 99999999999 both give -1. A caller
// cannot tell a written "-1" from a failure, as the result is the same.
TEST(CommandNumber, ParsesDecimalOrGivesMinusOne) {
  EXPECT_EQ(CommandNumber("32770"), 32770);
  EXPECT_EQ(CommandNumber("-1"), -1);
  EXPECT_EQ(CommandNumber(""), -1);
  EXPECT_EQ(CommandNumber("12a"), -1);
  EXPECT_EQ(CommandNumber("99999999999"), -1);
}

}  // namespace
}  // namespace velmora
