/*
 * Stores edited remote data through RecordEdits and checks where it lands. The edit holds a handle
 * to its record; if that record has left the table, a record of the same identity takes the data,
 * and otherwise the caption is returned.
 */
#include "session/record_edits.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace velmora {
namespace {

CommandPtr Command(std::uint8_t category, const char* caption, const char* command) {
  auto record = std::make_shared<TVelmoraCommands>();
  record->Category = category;
  record->Caption = caption;
  record->Command = command;
  record->UpdateDerivedTexts();
  return record;
}

// One byte other than zero is enough to tell the edit from the empty data of a new record.
RemoteDataBlock Edited() {
  RemoteDataBlock data{};
  data[0] = 0xA5;
  return data;
}

TEST(RecordEditsTest, EditedDataGoesIntoTheRecordWhileItIsInTheTable) {
  CommandTable table;
  RecordEdits edits(table);
  const CommandPtr edited = Command(0, "T1", "cnt?d=1");
  table.Append(edited);
  std::vector<TableChange> changes;
  // Subscribed after the append, so that only the change made by the store is recorded.
  table.Subscribe([&](const TableChange& change) { changes.push_back(change); });
  EXPECT_EQ(edits.StoreRemoteData(edited, Edited()), std::nullopt);
  EXPECT_EQ(table.CopyOf(edited)->RemoteData, Edited());
  EXPECT_EQ(table.CopyOf(edited)->RemoteDataHash, table.CopyOf(edited)->RemoteDataHashText());
  EXPECT_EQ(changes, (std::vector<TableChange>{{TableChange::Kind::kRowChanged, 0, 1}}));
}

// A scan replaced the table while the question about the edit was open: the command made anew
// under the same identity takes the data; with none, the caption comes back to be told.
TEST(RecordEditsTest, AfterTheTableWasReplacedTheSameIdentityTakesIt) {
  struct Case {
    const char* scannedCommand;
    bool stored;
  };
  for (const Case& c : {Case{"cnt?d=1", true}, Case{"cnt?d=2", false}}) {
    CommandTable table;
    RecordEdits edits(table);
    const CommandPtr edited = Command(0, "T1", "cnt?d=1");
    table.Append(edited);
    table.Clear();
    table.Append(Command(0, "T0", "cnt?d=0"));
    const CommandPtr scanned = Command(0, "T1 (new caption)", c.scannedCommand);
    table.Append(scanned);
    // On failure the caption is that of the edited record, "T1", not the one the scan gave. A
    // changed caption alone does not prevent the match; a changed command does.
    EXPECT_EQ(edits.StoreRemoteData(edited, Edited()),
              c.stored ? std::nullopt : std::optional<std::string>("T1"))
        << c.scannedCommand;
    EXPECT_EQ(table.CopyOf(scanned)->RemoteData == Edited(), c.stored) << c.scannedCommand;
    // Row 0 is where the edited record stood before the table was replaced. It must stay empty,
    // which shows that the data does not go by row number.
    EXPECT_EQ(table.CopyOf(0)->RemoteData, RemoteDataBlock{});
  }
}

}  // namespace
}  // namespace velmora
