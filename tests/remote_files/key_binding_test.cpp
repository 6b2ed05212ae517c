// Bindings proposed for a remote's buttons against a table the command scan built from a
// recorder's pages, and against tables made for the choice between rows.
#include "remote_files/key_binding.h"
#include "support/fakes/scan_answers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_table/command_table.h"
#include "common/core_texts.h"
#include "support/fakes/scripted_page_fetcher.h"
#include "web/command_scan.h"
#include "web/fakes/fake_recorder_pages.h"

namespace velmora {
namespace {

using testing::FakeTuner;

const std::string kAddress = "http://127.0.0.1:8969/nobody/";
// Code page 932 bytes, as in the table's captions. The literal is split before the digit because a
// hex escape takes in every hex digit that follows: "\x571" would be one escape too large for a
// char.
const std::string kTuner1 =
    "\x92\x6e\x83\x66\x83\x57"
    "1";  // 地デジ1
const std::string kTuner2 =
    "\x92\x6e\x83\x66\x83\x57"
    "2";                                              // 地デジ2
const std::string kNhk = "\x82\x6d\x82\x67\x82\x6a";  // ＮＨＫ

// Buttons keep the order of the names, so a proposal's Button index is also the index into the
// list given here.
ImportedRemote RemoteOf(const std::vector<std::string>& names) {
  ImportedRemote remote;
  for (const std::string& name : names) {
    ImportedButton button;
    button.Name = name;
    remote.Buttons.push_back(button);
  }
  return remote;
}

// A proposal as "BUTTON -> KIND COMMAND SUBSCRIPTION BEFORE" of its row, so that a whole
// table of them reads at a glance.
std::vector<std::string> Described(const std::vector<BindProposal>& proposals,
                                   const std::vector<TVelmoraCommands>& rows) {
  // The rows must be the very copy the proposals were made from, since a proposal holds only an
  // index into it.
  std::vector<std::string> lines;
  for (const BindProposal& p : proposals) {
    const TVelmoraCommands& row = rows[p.Row];
    // Kinds 0, 3 and 7 are shown by caption and the others by command, as in "Num_3 -> 3 CH3"
    // against "Power -> 1 cnt?bt=1".
    std::string line =
        p.Why.ButtonName + " -> " + std::to_string(row.Category) + " " +
        (row.Category == 0 || row.Category == 3 || row.Category == 7 ? row.Caption : row.Command);
    // A subscription of 0 is left out, which is why Mute ends in its command while Vol_up has " 1"
    // after it.
    if (row.Subscription != 0)
      line += " " + std::to_string(row.Subscription);
    if (!row.BeforeCommand.empty())
      line += " " + row.BeforeCommand;
    lines.push_back(line + (p.RowHasSignal ? " (learned)" : ""));
  }
  return lines;
}

// GoogleTest builds a new fixture for each test, so the signals and hot keys one test sets do not
// reach the next.
class ScannedTable : public ::testing::Test {
 protected:
  ScannedTable() {
    testing::ScriptedPageFetcher fetcher;
    // Tuner 1 has a channel with 11 in its name and tuner 2 one with 3. There is no tuner 3, so a
    // button for 3 can only find the channel.
    testing::ScriptRecorder(
        fetcher, kAddress,
        {FakeTuner{1, kTuner1, {kNhk, "BS11"}, true}, FakeTuner{2, kTuner2, {"TBS", "CH3"}}});
    testing::ResetConfirmed yes;
    // The scan is a temporary that ends with this statement. Of what it worked with, only table_
    // outlives the constructor.
    CommandScan(fetcher, table_, yes).Run(kAddress, false);
  }

  // Gives the first row with the caption, or a later one after passing over `skip` matches. Rows
  // of different tuners can share a caption.
  CommandPtr RowWithCaption(std::string_view caption, std::size_t skip = 0) {
    for (const CommandPtr& record : table_.Snapshot()) {
      // The caption is compared first, so skip counts down only on rows that match.
      if (record->Caption == caption && skip-- == 0)
        return record;
    }
    // This marks the test as failed but does not stop it, so the caller goes on with a null
    // pointer.
    ADD_FAILURE() << "no row " << caption;
    return nullptr;
  }

  CommandTable table_;
};

TEST_F(ScannedTable, EachMeaningGoesToTheRowThatDoesItInRowOrder) {
  // The first tuner's record button already holds a signal.
  RemoteDataBlock learned{};
  // One byte set in a zeroed block is enough for the row to count as learned, and the row is still
  // proposed.
  learned[10] = 0x5A;
  table_.SetRemoteData(RowWithCaption(kTextRecord), learned);
  // Hot keys set by the user: Up alone, and Ctrl with Down (no "down").
  table_.Modify(RowWithCaption("\x83\x7a\x83\x62\x83\x67\x83\x4c\x81\x5b"
                               "1"),
                [](TVelmoraCommands& row) { row.HotKey = 0x26; });
  // 0x28 is the Windows key code of the down arrow and the 0x4000 bit adds Ctrl. The code has to
  // match as a whole, so the button "Down" finds no row.
  table_.Modify(RowWithCaption("\x83\x7a\x83\x62\x83\x67\x83\x4c\x81\x5b"
                               "2"),
                [](TVelmoraCommands& row) { row.HotKey = 0x4028; });
  // A copy, so it has to be taken after the changes above or the proposals would not see them.
  const std::vector<TVelmoraCommands> rows = table_.CopyAll();
  // "POWER" repeats a meaning that "Power" has already taken. "5" matches no tuner or channel, and
  // "Play" could only fall back on the pause row, which "Pause" claims first. None of them gets a
  // proposal.
  const ImportedRemote remote =
      RemoteOf({"Power", "POWER", "Rec", "Stop", "Pause", "Play", "Ch_next", "Ch_prev", "Vol_up",
                "Vol_dn", "Mute", "KEY_1", "2", "Num_3", "5", "Netflix", "Up", "Down", "Menu"});

  const std::vector<BindProposal> proposals = ProposeBindings(remote, rows);

  // The list follows the rows, not the buttons, so KEY_1 comes before Power. Where both tuners
  // have the same button, the first tuner's row, the one with cnt?d=1, is chosen.
  EXPECT_EQ(Described(proposals, rows), (std::vector<std::string>{
                                            "KEY_1 -> 0 " + kTuner1,
                                            "2 -> 0 " + kTuner2,
                                            "Power -> 1 cnt?bt=1 cnt?d=1",
                                            "Rec -> 1 cnt?bt=2 cnt?d=1 (learned)",
                                            "Stop -> 1 cnt?bt=3 cnt?d=1",
                                            "Pause -> 1 cnt?bt=4 cnt?d=1",
                                            "Num_3 -> 3 CH3 cnt?d=2",
                                            "Ch_next -> 5 32819 1",
                                            "Ch_prev -> 5 32819 -1",
                                            "Vol_up -> 2 32770 1",
                                            "Vol_dn -> 2 32770 -1",
                                            "Mute -> 2 32772",
                                            "Up -> 7 \x83\x7a\x83\x62\x83\x67\x83\x4c\x81\x5b"
                                            "1",
                                        }));
  for (const BindProposal& p : proposals)
    EXPECT_EQ(remote.Buttons[p.Button].Name, p.Why.ButtonName);
}

// The reason's parts, which each front end puts into a sentence of its language.
TEST_F(ScannedTable, TheWhyNamesButtonMeaningAndRow) {
  const std::string kHotKey1 = std::string(kTextHotKey) + "1";
  // Without this no row would answer to "Up", because hot key rows are found by the key they press
  // and not by their caption.
  table_.Modify(RowWithCaption(kHotKey1), [](TVelmoraCommands& row) { row.HotKey = 0x26; });
  const std::vector<TVelmoraCommands> rows = table_.CopyAll();
  const std::vector<BindProposal> proposals =
      ProposeBindings(RemoteOf({"VOL_UP", "KEY_2", "CH 3", "KEY_POWER", "Up"}), rows);
  // What a reason must hold. Meaning and Japanese are the two languages' words for the button,
  // while Caption is the row's own text in code page 932.
  struct Expected {
    const char* Button;
    const char* Meaning;
    const char* Japanese;
    BindRowFound How;
    // The digit that led to the row by tuner or channel number, and 0 when the row was found by
    // its command or hot key.
    std::int32_t Number;
    std::string Caption;
  };
  // In row order, unlike the buttons above. KEY_2 finds tuner 2 by its number. With two tuners
  // only, "CH 3" goes on to the channel whose caption carries a 3.
  const Expected kExpected[] = {
      {"KEY_2", "digit 2", "数字 2", BindRowFound::kByTunerNumber, 2, kTuner2},
      {"KEY_POWER", "power", "電源", BindRowFound::kByCommand, 0, std::string(kTextPower)},
      {"CH 3", "digit 3", "数字 3", BindRowFound::kByChannelNumber, 3, "CH3"},
      {"VOL_UP", "volume up", "音量アップ", BindRowFound::kByCommand, 0,
       std::string(kTextVolumeUp)},
      {"Up", "up", "上", BindRowFound::kByHotKey, 0, kHotKey1},
  };
  // Stops the test on a different count, since the loop uses one index for both lists.
  ASSERT_EQ(proposals.size(), std::size(kExpected));
  for (std::size_t i = 0; i < proposals.size(); ++i) {
    const BindReason& why = proposals[i].Why;
    const Expected& expected = kExpected[i];
    EXPECT_EQ(why.ButtonName, expected.Button);
    EXPECT_EQ(why.Meaning, expected.Meaning) << expected.Button;
    EXPECT_EQ(why.MeaningJapanese, expected.Japanese) << expected.Button;
    EXPECT_EQ(why.How, expected.How) << expected.Button;
    EXPECT_EQ(why.Number, expected.Number) << expected.Button;
    EXPECT_EQ(why.Caption, expected.Caption) << expected.Button;
  }
}

TEST_F(ScannedTable, AButtonTheFileGivesNoPressOfLeavesItsMeaningToTheNext) {
  // Both names mean power, and the earlier button would win if it had a signal to send.
  ImportedRemote remote = RemoteOf({"KEY_POWER", "Power"});
  remote.Buttons[0].Remote = "dvd";
  // A button with a reason here is passed over before meanings are handed out, so it cannot block
  // the one after it.
  remote.Buttons[0].NoSignal = "a protocol this program does not play";
  remote.Buttons[1].Remote = "tv";
  const std::vector<TVelmoraCommands> rows = table_.CopyAll();
  const std::vector<BindProposal> proposals = ProposeBindings(remote, rows);
  ASSERT_EQ(proposals.size(), 1u);
  // The index counts the passed-over button too, so it still fits remote.Buttons.
  EXPECT_EQ(proposals[0].Button, 1u);
  EXPECT_EQ(rows[proposals[0].Row].Caption, kTextPower);
}

TEST_F(ScannedTable, NoButtonWithAMeaningGivesNoProposal) {
  EXPECT_TRUE(ProposeBindings(RemoteOf({"Netflix", "Red", "Info", ""}), table_.CopyAll()).empty());
  EXPECT_TRUE(ProposeBindings(RemoteOf({}), table_.CopyAll()).empty());
  // "Power" finds a row in the scanned table, so here it is the empty table alone that leaves it
  // without one.
  EXPECT_TRUE(ProposeBindings(RemoteOf({"Power"}), {}).empty());
}

// Hand-made tables for the choice between rows.
TVelmoraCommands Record(std::uint8_t category, std::string command, int subscription = 0) {
  TVelmoraCommands row;
  row.Category = category;
  row.Command = std::move(command);
  row.Subscription = subscription;
  return row;
}

TEST(ProposeBindings, ARowMeantFirstWinsOverAFallbackThenTheEarlierButton) {
  // Each row is one that two buttons could want, or one that must not be taken by mistake.
  const std::vector<TVelmoraCommands> rows = {
      Record(1, "cnt?bt=4"),  // 静止画: pause and play pause first, play's fallback
      Record(5, "32818", 1),  // a tuner's channel step: the fallback of channel up
      Record(7, "", 0),       // a hot key slot that presses nothing
  };
  struct Case {
    std::vector<std::string> Buttons;
    std::vector<std::string> Expected;
  };
  // Pause wins over an earlier Play because the row is its first choice and only Play's fallback.
  // Play_pause and Pause both want it first, so the earlier button gets it. CH+ falls back on
  // 32818 as there is no 32819 row. The slot without a hot key must not match "Up", and "0" must
  // not match a row by its zero fields.
  const Case kCases[] = {
      {{"Play", "Pause"}, {"Pause -> 1 cnt?bt=4"}},
      {{"Play"}, {"Play -> 1 cnt?bt=4"}},
      {{"Play_pause", "Pause"}, {"Play_pause -> 1 cnt?bt=4"}},
      {{"Pause", "Play_pause"}, {"Pause -> 1 cnt?bt=4"}},
      {{"CH+", "Ch_up"}, {"CH+ -> 5 32818 1"}},
      {{"Up", "0"}, {}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(Described(ProposeBindings(RemoteOf(c.Buttons), rows), rows), c.Expected)
        << c.Buttons.front();
  }
}

}  // namespace
}  // namespace velmora
