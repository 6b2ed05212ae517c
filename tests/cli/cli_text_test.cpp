// The command-line program's tables on a terminal, where wide characters take two columns.
#include "cli/cli_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

struct TableCase {
  const char* name;
  std::vector<std::vector<std::string>> rows;
  int maxWidth;
  std::string shown;
};

class AlignedColumnsTest : public ::testing::TestWithParam<TableCase> {};

TEST_P(AlignedColumnsTest, SeparatesAndAlignsTheColumnsByTheirWidthOnScreen) {
  EXPECT_EQ(AlignedColumns(GetParam().rows, GetParam().maxWidth), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, AlignedColumnsTest,
    ::testing::Values(
        // The widest cell sets the column; two blanks after it even so.
        TableCase{"WidestCellSetsTheColumn",
                  {{"Kind", "Caption"}, {"Channel select", "x"}},
                  40,
                  "Kind            Caption\n"
                  "Channel select  x\n"},
        // "ヴェルモラ総合" is 7 characters and 14 columns.
        TableCase{"WideCharactersCountTwo",
                  {{"Caption", "Sub"}, {"ヴェルモラ総合", "1"}, {"Power", "22"}},
                  40,
                  "Caption         Sub\n"
                  "ヴェルモラ総合  1\n"
                  "Power           22\n"},
        // Cut at the limit, never in the middle of a wide character, and still apart.
        TableCase{"LongCellIsCutAtTheLimit",
                  {{"さくらテレビ", "x"}, {"ab", "y"}},
                  5,
                  "さく   x\n"
                  "ab     y\n"},
        // The last column is not padded, an empty one leaves no blanks at the line's end.
        TableCase{"LastColumnUnpadded",
                  {{"a", "memo", ""}, {"bb", "", ""}},
                  40,
                  "a   memo\n"
                  "bb\n"},
        // Nor cut: a long memo at the end pushes nothing out of line.
        TableCase{"LastColumnNeverCut",
                  {{"a", "あいうえおかきくけこ"}, {"b", "x"}},
                  5,
                  "a  あいうえおかきくけこ\n"
                  "b  x\n"}),
    [](const ::testing::TestParamInfo<TableCase>& param) { return param.param.name; });

}  // namespace
}  // namespace velmora
