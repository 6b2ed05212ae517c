// The bash completion's reading of synopses, and the real command table read through it.
#include "cli/cli_completion.h"

#include <gtest/gtest.h>

#include <ostream>

#include "cli/cli_command.h"

namespace velmora {
namespace {

using Kind = CompletionValue::Kind;

const CompletionValue kNothing{};
const CompletionValue kRow{Kind::kRow, {}};
const CompletionValue kKey{Kind::kKey, {}};
const CompletionValue kFile{Kind::kFile, {}};

CompletionOption Flag(std::string name) {
  return {std::move(name), false, {}};
}

CompletionOption Valued(std::string name, CompletionValue value) {
  return {std::move(name), true, std::move(value)};
}

struct SynopsisCase {
  const char* label;
  const char* synopsis;
  std::string name;
  std::vector<CompletionValue> positionals;
  std::vector<CompletionOption> options;
};

void PrintTo(const SynopsisCase& c, std::ostream* out) {
  *out << c.synopsis;
}

class SynopsisTest : public testing::TestWithParam<SynopsisCase> {};

TEST_P(SynopsisTest, GivesTheCommandsWords) {
  const SynopsisCase& c = GetParam();
  const CommandSyntax syntax = ParseSynopsis(c.synopsis);
  EXPECT_EQ(syntax.name, c.name);
  EXPECT_EQ(syntax.positionals, c.positionals);
  EXPECT_EQ(syntax.options, c.options);
}

INSTANTIATE_TEST_SUITE_P(
    Synopses, SynopsisTest,
    testing::Values(
        SynopsisCase{"RowAndValuedOptions",
                     "send ROW [--channel 1-4] [--device PATH]",
                     "send",
                     {kRow},
                     {Valued("--channel", {Kind::kChoice, {"1", "2", "3", "4"}}),
                      Valued("--device", kFile)}},
        // Two flags in one pair of brackets: the second is no value of the first.
        SynopsisCase{"FlagsInOneGroup",
                     "scan [--reset --yes]",
                     "scan",
                     {},
                     {Flag("--reset"), Flag("--yes")}},
        SynopsisCase{"FreeValueThenFlag",
                     "conflicts [--margin PERCENT] [--tsv]",
                     "conflicts",
                     {},
                     {Valued("--margin", kNothing), Flag("--tsv")}},
        SynopsisCase{"OptionalKey", "get [KEY]", "get", {kKey}, {}},
        SynopsisCase{"KeyAndFreeValue", "set KEY VALUE", "set", {kKey, kNothing}, {}},
        // The signals of compare are rows or hexadecimal digits: rows are offered.
        SynopsisCase{"SignalsAsRows", "compare A B", "compare", {kRow, kRow}, {}},
        // A flag closed by its bracket leaves the placeholder after it a positional.
        SynopsisCase{"FlagBeforePositional", "show [--all] ROW", "show", {kRow}, {Flag("--all")}},
        SynopsisCase{"OptionOutsideBrackets",
                     "fetch --page PAGE",
                     "fetch",
                     {},
                     {Valued("--page", kNothing)}},
        // The options before the command: no name.
        SynopsisCase{"GlobalOptions",
                     "[--settings FILE] [--help] [--version]",
                     "",
                     {},
                     {Valued("--settings", kFile), Flag("--help"), Flag("--version")}}),
    [](const auto& testInfo) { return std::string(testInfo.param.label); });

TEST(PlaceholderTest, RangesBecomeTheirNumbersAndOtherWordsFreeText) {
  EXPECT_EQ(ValueOfPlaceholder("0-2"), (CompletionValue{Kind::kChoice, {"0", "1", "2"}}));
  EXPECT_EQ(ValueOfPlaceholder("lircd|irfile"),
            (CompletionValue{Kind::kChoice, {"lircd", "irfile"}}));
  EXPECT_EQ(ValueOfPlaceholder("a||b"), kNothing);
  EXPECT_EQ(ValueOfPlaceholder("|"), kNothing);
  EXPECT_EQ(ValueOfPlaceholder("ROWS..."), kRow);
  EXPECT_EQ(ValueOfPlaceholder("3-3"), (CompletionValue{Kind::kChoice, {"3"}}));
  EXPECT_EQ(ValueOfPlaceholder("4-1"), kNothing);
  EXPECT_EQ(ValueOfPlaceholder("1-"), kNothing);
  EXPECT_EQ(ValueOfPlaceholder("HEX"), kNothing);
  EXPECT_EQ(ValueOfPlaceholder("FILE"), kFile);
}

// Every command's synopsis begins with its name, or the completion would offer a command
// under one name and its options under another.
TEST(CommandTableCompletionTest, EverySynopsisNamesItsCommand) {
  for (const CliCommand& command : CliCommands()) {
    EXPECT_EQ(ParseSynopsis(command.synopsis).name, command.name) << command.synopsis;
  }
}

}  // namespace
}  // namespace velmora
