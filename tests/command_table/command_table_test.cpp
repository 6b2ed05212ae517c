#include "command_table/command_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace velmora {
namespace {

using Kind = TableChange::Kind;

CommandPtr Record(std::string caption) {
  auto record = std::make_shared<TVelmoraCommands>();
  record->Caption = std::move(caption);
  return record;
}

class TableEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* caption : {"a", "b", "c"})
      table.Append(Record(caption));
    table.Subscribe([this](const TableChange& change) { heard.push_back(change); });
  }
  CommandTable table;
  std::vector<TableChange> heard;
};

TEST_F(TableEvents, ChangesUnderOneLockAreToldOnceItIsReleased) {
  {
    auto access = table.Lock();
    access.Append(Record("d"));
    access.Append(Record("e"));
    access.MarkChanged(2);
    access.MarkChanged(access.At(0));
    access.MarkChanged(2);                   // told once
    access.MarkChanged(access.At(3));        // appended under this lock: told as appended
    access.MarkChanged(Record("stranger"));  // not in the table: passed over
    access.MarkChanged(99);
    EXPECT_TRUE(heard.empty());
  }
  const std::vector<TableChange> expected = {
      {Kind::kRowsAppended, 3, 2}, {Kind::kRowChanged, 0, 1}, {Kind::kRowChanged, 2, 1}};
  EXPECT_EQ(heard, expected);
}

TEST_F(TableEvents, ClearIsAResetAndReadingLocksNobodyOut) {
  table.Clear();
  table.Append(Record("x"));
  const std::vector<TableChange> expected = {{Kind::kReset, 0, 0}, {Kind::kRowsAppended, 0, 1}};
  EXPECT_EQ(heard, expected);
  EXPECT_EQ(table.Read().Count(), 1U);
}

TEST_F(TableEvents, AListenerMayReadTheTableAndUnsubscribeItself) {
  int id = 0;
  std::size_t countSeen = 0;
  id = table.Subscribe([&](const TableChange&) {
    countSeen = table.Count();
    table.Unsubscribe(id);
  });
  table.Append(Record("d"));
  table.Append(Record("e"));
  EXPECT_EQ(countSeen, 4U);  // heard the first append only
}

TEST_F(TableEvents, UnsubscribeWaitsForACallUnderWayOnAnotherThread) {
  std::atomic<bool> inside{false};
  std::atomic<bool> release{false};
  std::atomic<bool> finished{false};
  const int id = table.Subscribe([&](const TableChange&) {
    inside = true;
    while (!release)
      std::this_thread::yield();
    finished = true;
  });
  std::thread changer([&] { table.Append(Record("d")); });
  while (!inside)
    std::this_thread::yield();
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    release = true;
  });
  table.Unsubscribe(id);
  EXPECT_TRUE(finished);
  changer.join();
  releaser.join();
}

// Writers that are not the core's own go through the mutators, which keep what is derived
// from a record up to date; readers take copies.
TEST_F(TableEvents, MutatorsKeepDerivedDataAndTheKeyIndexAndTellTheChange) {
  const CommandPtr b = table.At(1);
  RemoteDataBlock data{};
  data[0] = 0x80;
  table.SetRemoteData(b, data);
  auto copy = table.CopyOf(1);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->RemoteDataHash, copy->RemoteDataHashText());
  EXPECT_TRUE(copy->HasLearnedSignal());
  EXPECT_FALSE(copy->PackedBits.IsEmpty());

  // A key field changed: the record is found by its new key, not by its old one.
  table.Modify(b, [](TVelmoraCommands& r) { r.Command = "cnt?d=2"; });
  const std::string oldKey = table.CopyOf(b)->IdentityKey();
  EXPECT_EQ(table.Lock().FindRowByIdentityKey(oldKey), 1U);
  table.Modify(b, [](TVelmoraCommands& r) { r.Command = "cnt?d=9"; });
  const std::string newKey = table.CopyOf(b)->IdentityKey();
  EXPECT_EQ(table.Lock().FindRowByIdentityKey(newKey), 1U);
  EXPECT_EQ(table.Lock().FindRowByIdentityKey(oldKey), CommandTable::kNoRow);

  const std::vector<TableChange> expected(3, {Kind::kRowChanged, 1, 1});
  EXPECT_EQ(heard, expected);
}

TEST_F(TableEvents, ARecordDroppedMeanwhileIsChangedButNobodyIsTold) {
  const CommandPtr dropped = table.At(0);
  table.Clear();
  heard.clear();
  RemoteDataBlock data{};
  data[5] = 1;
  table.SetRemoteData(dropped, data);
  EXPECT_EQ(table.CopyOf(dropped)->RemoteData, data);
  EXPECT_TRUE(heard.empty());
  EXPECT_FALSE(table.CopyOf(nullptr));
  EXPECT_FALSE(table.CopyOf(0));
}

TEST_F(TableEvents, FindMarksAreClearedRowByRowAndRowsAreReadInPlace) {
  table.Modify(table.At(0), [](TVelmoraCommands& r) { r.Found = true; });
  table.Modify(table.At(2), [](TVelmoraCommands& r) { r.Found = true; });
  heard.clear();
  table.ClearFoundMarks();
  const std::vector<TableChange> expected = {{Kind::kRowChanged, 0, 1}, {Kind::kRowChanged, 2, 1}};
  EXPECT_EQ(heard, expected);
  std::string captions;
  for (std::size_t row = 0; row < 4; ++row) {
    table.ReadRow(row, [&](const TVelmoraCommands& r) {
      EXPECT_FALSE(r.Found);
      captions += r.Caption;
    });
  }
  EXPECT_EQ(captions, "abc");
  EXPECT_EQ(table.CopyAll().size(), 3U);
}

// A record read from the file has its derived data at once; one made by a scan gets it when the
// list first shows it, and showing it is no change.
TEST_F(TableEvents, ARowIsPreparedForShowingOnce) {
  EXPECT_TRUE(table.CopyOf(0)->RemoteDataHash.empty());
  EXPECT_TRUE(table.PrepareToShow(0));
  EXPECT_EQ(table.CopyOf(0)->RemoteDataHash, "cea67ffae620e6410ed0590dc6ec9b92");
  EXPECT_FALSE(table.PrepareToShow(3));
  EXPECT_TRUE(heard.empty());
}

}  // namespace
}  // namespace velmora
