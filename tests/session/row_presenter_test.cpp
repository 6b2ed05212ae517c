/*
 * Checks how PresentRow turns one command record into what a list row shows: the column texts, a
 * kind icon and a state image. The first test pins every column of a channel command, and the
 * second walks through categories while varying the learned and found state. Each row gets a new
 * record, since presenting also writes to the record it is given.
 */
#include "session/row_presenter.h"

#include <gtest/gtest.h>

#include "common/core_texts.h"

namespace velmora {
namespace {

TEST(RowPresenterTest, ColumnsOfAChannelCommand) {
  TVelmoraCommands record;
  record.Category = 3;
  record.Memo = "memo";
  record.Caption = "NHK";
  record.Command = "cnt?z=123";
  record.Subscription = -1;
  record.BeforeCommandCaption = "T1";
  record.BeforeCommand = "cnt?d=1";
  const CommandRow row = PresentRow(record);
  const std::array<std::string, kCommandColumnCount> expected = {
      std::string(kTextChannelSelect), "memo", "NHK", "cnt?z=123", "T1 (cnt?d=1)", "-1",
      std::string(EmptyDataHash)};
  EXPECT_EQ(row.Texts, expected);
  // The icon index is not the category number: category 3 gives icon 1, while in the next test
  // category 1 gives icon 2.
  EXPECT_EQ(row.KindIcon, 1);
  EXPECT_EQ(row.StateImage, kStateImageNone);
  // Shown once, the derived texts are stored.
  EXPECT_FALSE(record.PackedBits.IsEmpty());
}

TEST(RowPresenterTest, KindIconsStateImagesAndTheTunerColumn) {
  struct Case {
    std::uint8_t category;
    bool learned;
    bool found;
    std::string beforeCaption;
    int icon;
    int state;
    std::string tunerColumn;
  };
  const Case cases[] = {
      {0, false, false, "", 0, kStateImageNone, ""},
      {1, true, false, "T2", 2, kStateImageLearned, "T2"},  // no BeforeCommand: caption alone
      {2, true, true, "", 3, kStateImageFound, ""},
      {5, false, true, "", 5, kStateImageFound, ""},
      {7, false, false, "", 7, kStateImageNone, ""},
      {9, true, false, "", -1, kStateImageLearned, ""},  // a hand-edited kind: no text, no icon
  };
  for (const Case& c : cases) {
    TVelmoraCommands record;
    record.Category = c.category;
    record.BeforeCommandCaption = c.beforeCaption;
    if (c.learned)
      record.RemoteData[3] = 0x40;
    // Found outranks learned: the category 2 case sets both and expects kStateImageFound.
    record.Found = c.found;
    const CommandRow row = PresentRow(record);
    // The cast makes a failure print the category as a number; a std::uint8_t would be streamed as
    // a character.
    EXPECT_EQ(row.KindIcon, c.icon) << int{c.category};
    EXPECT_EQ(row.StateImage, c.state) << int{c.category};
    EXPECT_EQ(row.Texts[kColumnBeforeCommand], c.tunerColumn);
    if (c.icon < 0) {
      EXPECT_EQ(row.Texts[kColumnCategory], "");
    }
  }
}

}  // namespace
}  // namespace velmora
