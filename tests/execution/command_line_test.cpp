/*
 * Checks how SplitCommandLine cuts one line into arguments by the shell's quoting rules, without
 * expanding anything. Two tables drive two parameterised tests: lines that split, with the
 * arguments expected, and lines that end inside a quote, with the error expected.
 */
#include "execution/command_line.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// The texts are C++ literals, so one layer of backslashes goes first: PiecesJoin is x"y z"'w'v and
// gives the single argument xy zwv. Inside double quotes a backslash disappears only before a
// double quote, a dollar sign, a backquote, another backslash or a newline; inside single quotes
// it stays.
struct SplitCase {
  const char* name;
  std::string line;
  std::vector<std::string> arguments;
};

// Each expectation is what `sh -c 'eval "set -- $line"'` gives (newlines aside: here they
// separate arguments instead of commands).
const SplitCase kSplitCases[] = {
    {"Empty", "", {}},
    {"BlanksOnly", " \t \n ", {}},
    {"OneWord", "prog", {"prog"}},
    {"RunsOfBlanks", "  prog   a\tb\nc ", {"prog", "a", "b", "c"}},
    {"DoubleQuotedBlank", "run \"hello world\"", {"run", "hello world"}},
    {"SingleQuotedBlank", "run 'hello world'", {"run", "hello world"}},
    {"PiecesJoin", "x\"y z\"'w'v", {"xy zwv"}},
    {"EmptyDoubleQuoted", "a \"\" b", {"a", "", "b"}},
    {"EmptySingleQuoted", "''", {""}},
    {"BackslashBlank", "a\\ b c", {"a b", "c"}},
    {"BackslashQuote", "\\\"x\\\" \\'y", {"\"x\"", "'y"}},
    {"BackslashBackslash", "a\\\\b", {"a\\b"}},
    {"BackslashNewlineJoins", "a\\\nb", {"ab"}},
    {"TrailingBackslashStays", "a\\", {"a\\"}},
    {"DoubleQuotedEscapes", "\"a\\\"b\\\\c\\$d\\`e\"", {"a\"b\\c$d`e"}},
    {"DoubleQuotedOtherBackslashStays", "\"a\\nb\\'c\"", {"a\\nb\\'c"}},
    {"DoubleQuotedBackslashNewline", "\"a\\\nb\"", {"ab"}},
    {"SingleQuotedBackslashStays", "'a\\b' 'c\\'", {"a\\b", "c\\"}},
    {"SingleQuoteInsideDouble", "\"it's\"", {"it's"}},
    {"DoubleQuoteInsideSingle", "'say \"hi\"'", {"say \"hi\""}},
    {"QuoteTheQuote", "'it'\"'\"'s'", {"it's"}},
    {"NoExpansion",
     "$HOME '$HOME' ~ *.txt `date` $(id) a;b a|b",
     {"$HOME", "$HOME", "~", "*.txt", "`date`", "$(id)", "a;b", "a|b"}},
    {"Utf8Bytes", "/opt/表示/bin --name=\"テスト 1\"", {"/opt/表示/bin", "--name=テスト 1"}},
};

class SplitCommandLineTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTest, SplitsLikeAShell) {
  const SplitCommandLineResult result = SplitCommandLine(GetParam().line);
  // Stops here on failure, with the splitter's own message, rather than comparing arguments that
  // were not produced.
  ASSERT_TRUE(result.Ok) << result.Error;
  EXPECT_EQ(result.Arguments, GetParam().arguments);
}

// The name becomes part of the test's name, so it has to be unique in its table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SplitCommandLineTest, ::testing::ValuesIn(kSplitCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

struct ErrorCase {
  const char* name;
  std::string line;
  std::string error;
};

// In EscapedClosingDoubleQuote the line is prog "a\" and the backslash turns the last quote into
// text, so the first one stays open. In DoubleQuoteInsideOpenSingle the double quote is text too,
// so the error names the single one.
const ErrorCase kErrorCases[] = {
    {"OpenDoubleQuote", "prog \"a b", "a double quote is not closed"},
    {"OpenSingleQuote", "prog 'a b", "a single quote is not closed"},
    {"EscapedClosingDoubleQuote", "prog \"a\\\"", "a double quote is not closed"},
    {"DoubleQuoteInsideOpenSingle", "'a\"b", "a single quote is not closed"},
};

class SplitCommandLineErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(SplitCommandLineErrorTest, ReportsTheOpenQuote) {
  const SplitCommandLineResult result = SplitCommandLine(GetParam().line);
  EXPECT_FALSE(result.Ok);
  EXPECT_EQ(result.Error, GetParam().error);
  // Empty even where a complete word, prog, came before the open quote.
  EXPECT_TRUE(result.Arguments.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitCommandLineErrorTest, ::testing::ValuesIn(kErrorCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace velmora
