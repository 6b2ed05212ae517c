/*
 * Checks how RegisterCommand brings a new record into a CommandTable: a record whose identity key
 * is already present updates its twin in place, and one without a twin is appended. The first
 * tests pin down single cases by hand. The last two compare the table's indexed lookup with a
 * plain first-match linear search, once over a fixed sequence of changes and once over seeded
 * random operations on a table and a vector kept in step.
 */
#include "web/register_command.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "command_table/command_category.h"

namespace velmora {
namespace {

CommandPtr Record(int category, std::string caption, std::string command, int subscription = 0,
                  std::string beforeCommand = {}) {
  auto record = std::make_shared<TVelmoraCommands>();
  record->Category = static_cast<std::uint8_t>(category);
  record->Caption = std::move(caption);
  record->Command = std::move(command);
  record->Subscription = subscription;
  record->BeforeCommand = std::move(beforeCommand);
  return record;
}

// Byte i holds i * 7 + 1 modulo 256, so the block starts 1, 8, 15. Since 7 is odd, the values
// repeat only after 256 bytes, and a shifted or partly cleared block would not compare equal.
RemoteDataBlock LearnedData() {
  RemoteDataBlock data{};
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<std::uint8_t>(i * 7 + 1);
  return data;
}

TEST(RegisterCommandTest, AppendsARecordWithoutTwinAtTheEnd) {
  CommandTable table;
  table.Append(Record(ccTest, "test", "Command"));
  const CommandPtr fresh = Record(ccControl, "power", "cnt?bt=1", 0, "cnt?d=1");
  const RegisterResult result = RegisterCommand(table, fresh);
  EXPECT_FALSE(result.merged);
  // Shared pointers compare by address, so this and the check of row 1 prove that the table holds
  // the passed object itself and not a copy.
  EXPECT_EQ(result.record, fresh);
  ASSERT_EQ(table.Count(), 2u);
  EXPECT_EQ(table.At(1), fresh);
}

TEST(RegisterCommandTest, MergeTakesTheActionFieldsAndKeepsSignalMemoHotKeyAndPlace) {
  CommandTable table;
  table.Append(Record(ccTest, "test", "Command"));
  const CommandPtr existing = Record(ccChannelSelect, "old name", "cnt?z=100", 0, "cnt?d=1");
  // The new record leaves Method at its default, so the later check for 0 shows that a merge
  // overwrites this field too.
  existing->Method = 9;
  existing->BeforeCommandCaption = "old tuner";
  existing->Memo = "my memo";
  existing->HotKey = 0x4041;
  existing->Found = true;
  existing->SetRemoteData(LearnedData());
  table.Append(existing);
  // A row behind the twin exposes a merge done by removing and appending: the merged record would
  // then stand at index 2 instead of 1.
  table.Append(Record(ccTest, "after", "x"));

  // The caption differs and the twin is still found, so for this category the caption is not part
  // of the identity key.
  const CommandPtr fresh = Record(ccChannelSelect, "new name", "cnt?z=100", 0, "cnt?d=1");
  fresh->BeforeCommandCaption = "new tuner";
  fresh->Memo = "scan memo";
  fresh->HotKey = 7;
  const RegisterResult result = RegisterCommand(table, fresh);

  EXPECT_TRUE(result.merged);
  EXPECT_EQ(result.record, existing);
  ASSERT_EQ(table.Count(), 3u);
  EXPECT_EQ(table.At(1), existing);
  EXPECT_EQ(existing->Method, 0);
  EXPECT_EQ(existing->Caption, "new name");
  EXPECT_EQ(existing->BeforeCommandCaption, "new tuner");
  EXPECT_EQ(existing->Memo, "my memo");
  EXPECT_EQ(existing->HotKey, 0x4041);
  EXPECT_TRUE(existing->Found);
  EXPECT_EQ(existing->RemoteData, LearnedData());
  // The hash and the packed bits are derived from the signal bytes, so a merge that keeps the
  // bytes must keep these in agreement with them.
  EXPECT_EQ(existing->RemoteDataHash, existing->RemoteDataHashText());
  EXPECT_TRUE(existing->HasLearnedSignal());
  EXPECT_EQ(existing->PackedBits.words, PackedPattern::From(LearnedData()).words);
}

// For these two categories the caption identifies the row. An empty command therefore still finds
// "slot 1" and erases its old command, while "slot 2" has no twin and becomes the third row.
TEST(RegisterCommandTest, SlotsMergeByCaptionAndTakeOverTheEmptyCommand) {
  CommandTable table;
  const CommandPtr slot = Record(ccExecute, "slot 1", "/usr/bin/true");
  const CommandPtr key = Record(ccHotKey, "key 1", "Ctrl+A");
  key->HotKey = 0x4041;
  table.Append(slot);
  table.Append(key);
  EXPECT_TRUE(RegisterCommand(table, Record(ccExecute, "slot 1", "")).merged);
  EXPECT_TRUE(RegisterCommand(table, Record(ccHotKey, "key 1", "")).merged);
  EXPECT_FALSE(RegisterCommand(table, Record(ccExecute, "slot 2", "")).merged);
  EXPECT_EQ(table.Count(), 3u);
  EXPECT_EQ(slot->Command, "");
  EXPECT_EQ(key->Command, "");
  EXPECT_EQ(key->HotKey, 0x4041);
}

// Append does not look for twins, which is how two records with one key can stand in the table at
// all.
TEST(RegisterCommandTest, MergesIntoTheFirstOfTwoEqualRecords) {
  CommandTable table;
  const CommandPtr first = Record(ccTunerSelect, "first", "cnt?d=1");
  const CommandPtr second = Record(ccTunerSelect, "second", "cnt?d=1");
  table.Append(first);
  table.Append(second);
  RegisterCommand(table, Record(ccTunerSelect, "new", "cnt?d=1"));
  EXPECT_EQ(first->Caption, "new");
  EXPECT_EQ(second->Caption, "second");
}

TEST(RegisterCommandTest, IndexAgreesWithLinearSearchAcrossClearAndAppends) {
  CommandTable table;
  std::vector<std::string> keys;
  auto remember = [&](const CommandPtr& record) { keys.push_back(record->IdentityKey()); };
  // The access object lives only for one call, so no lock is held while the test changes the table
  // between checks.
  auto check = [&](const char* when) {
    auto access = table.Lock();
    for (const std::string& key : keys) {
      EXPECT_EQ(access.FindByIdentityKey(key), FindFirstByIdentityKeyLinear(access.Records(), key))
          << when;
    }
  };

  for (int i = 0; i < 5; ++i) {
    const CommandPtr record = Record(ccTunerSelect, "t", "cnt?d=" + std::to_string(i));
    remember(record);
    table.Append(record);
  }
  check("before the index is built");
  RegisterCommand(table, Record(ccTunerSelect, "x", "cnt?d=2"));
  // Appended behind the index's back: a duplicate key and a new one.
  table.Append(Record(ccTunerSelect, "dup", "cnt?d=3"));
  const CommandPtr late = Record(ccControl, "late", "cnt?bt=1", 0, "cnt?d=9");
  remember(late);
  table.Append(late);
  check("after appends");
  EXPECT_EQ(RegisterCommand(table, Record(ccControl, "again", "cnt?bt=1", 0, "cnt?d=9")).record,
            late);

  table.Clear();
  // The remembered keys outlive the clear. Each lookup must now give null, as the linear search
  // over zero rows does, so an index entry left behind would show here.
  check("after clear");
  const CommandPtr afterClear = Record(ccTunerSelect, "back", "cnt?d=3");
  EXPECT_FALSE(RegisterCommand(table, afterClear).merged);
  EXPECT_EQ(table.Count(), 1u);
  check("after appends following a clear");
}

// A small alphabet makes equal keys frequent.
CommandPtr RandomRecord(std::mt19937& random) {
  std::uniform_int_distribution<int> pick(0, 2);
  std::uniform_int_distribution<int> category(0, 9);
  const std::string texts[] = {"", "a", "cnt?d=1"};
  // The order in which the arguments draw random numbers is up to the compiler. That does no harm,
  // because table and model receive the same finished record.
  auto record = Record(category(random), texts[pick(random)], texts[pick(random)], pick(random) - 1,
                       texts[pick(random)]);
  // A merge keeps the twin's memo, so this number marks which record a row started as, even after
  // its other fields were replaced.
  record->Memo = std::to_string(random());
  return record;
}

// The same operations on a plain vector with the first-match linear search.
void RegisterLinear(std::vector<CommandPtr>& records, const CommandPtr& record) {
  if (CommandPtr twin = FindFirstByIdentityKeyLinear(records, record->IdentityKey())) {
    twin->CopyFrom(*record, false);
  } else {
    records.push_back(record);
  }
}

// HotKey and the learned signal are left out because the random records never set them. The
// category is an eight-bit number, and to_string prints it as digits.
std::string Describe(const TVelmoraCommands& c) {
  return std::to_string(c.Category) + "|" + std::to_string(c.Method) + "|" + c.Caption + "|" +
         c.Command + "|" + std::to_string(c.Subscription) + "|" + c.BeforeCommand + "|" + c.Memo;
}

TEST(RegisterCommandTest, IndexedRegistrationEqualsLinearOnRandomTables) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 random(seed);
    CommandTable table;
    std::vector<CommandPtr> model;
    std::uniform_int_distribution<int> operation(0, 99);
    for (int step = 0; step < 300; ++step) {
      const int op = operation(random);
      const CommandPtr record = RandomRecord(random);
      // The model needs its own object. Merges and edits change records in place, so a shared
      // record would carry the table's changes into the model and hide differences.
      const CommandPtr copy = std::make_shared<TVelmoraCommands>(*record);
      if (op < 70) {
        RegisterCommand(table, record);
        RegisterLinear(model, copy);
      } else if (op < 90) {
        // Loading a settings file appends without merging.
        table.Append(record);
        model.push_back(copy);
      } else if (op < 97) {
        // An edit of a key field, as the user's in-place editors make.
        auto access = table.Lock();
        if (access.Count() == 0)
          continue;
        // The row number is valid in the model as well, because each earlier step ended with equal
        // sizes or changed nothing.
        const std::size_t at = random() % access.Count();
        access.At(at)->Caption += "e";
        // The caption was changed directly in the record, without the table noticing. Without this
        // call the index could still list the row under its old key.
        access.InvalidateIndex();
        model[at]->Caption += "e";
      } else {
        table.Clear();
        model.clear();
      }
      // The access taken by the edit branch has gone out of scope here, so the table is not locked
      // twice.
      auto access = table.Lock();
      ASSERT_EQ(access.Count(), model.size()) << "seed " << seed << " step " << step;
      const std::string probe = RandomRecord(random)->IdentityKey();
      const CommandPtr indexed = access.FindByIdentityKey(probe);
      const CommandPtr linear = FindFirstByIdentityKeyLinear(access.Records(), probe);
      ASSERT_EQ(indexed, linear) << "seed " << seed << " step " << step;
    }
    auto access = table.Lock();
    for (std::size_t i = 0; i < model.size(); ++i) {
      ASSERT_EQ(Describe(*access.At(i)), Describe(*model[i])) << "seed " << seed << " row " << i;
    }
  }
}

}  // namespace
}  // namespace velmora
