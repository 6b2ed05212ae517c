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

}  // namespace
}  // namespace velmora
