// bind's reason for each way a row is found, in both languages of the core's words.
#include "cli/cli_bind_reason.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(CliBindReason, SaysEachWayARowIsFoundInBothLanguages) {
  struct Case {
    BindReason Why;
    const char* English;
    const char* Japanese;
  };
  // Captions in code page 932, as the table keeps them (電源); only a row found by what it
  // does is named by its caption.
  const Case kCases[] = {
      {{"KEY_POWER", "power", "電源", BindRowFound::kByCommand, 0, "\x93\x64\x8c\xb9"},
       "\"KEY_POWER\" means power: 電源",
       "「KEY_POWER」は電源: 電源"},
      {{"Ok", "ok", "決定", BindRowFound::kByCommand, 0, ""},
       "\"Ok\" means ok: the row of that command",
       "「Ok」は決定: そのコマンドの行"},
      {{"Up", "up", "上", BindRowFound::kByHotKey, 0, "HotKey1"},
       "\"Up\" means up: the hot key row that presses that key",
       "「Up」は上: そのキーを押すホットキーの行"},
      {{"KEY_2", "digit 2", "数字 2", BindRowFound::kByTunerNumber, 2, "BS2"},
       "\"KEY_2\" means digit 2: the tuner whose name carries 2",
       "「KEY_2」は数字 2: 名前に 2 を含むチューナ"},
      {{"CH 3", "digit 3", "数字 3", BindRowFound::kByChannelNumber, 3, "CH3"},
       "\"CH 3\" means digit 3: the channel whose name carries 3",
       "「CH 3」は数字 3: 名前に 3 を含むチャンネル"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(BindReasonText(c.Why, CliLanguage::kEnglish), c.English);
    EXPECT_EQ(BindReasonText(c.Why, CliLanguage::kJapanese), c.Japanese);
  }
}

}  // namespace
}  // namespace velmora
