/*
 * Pins down how TVivuHtmlParser cuts HTML into tag, text and end tokens. A table of sources drives
 * one parameterised test, which pulls the expected tokens and then demands either a lasting end or
 * an EVivuError with an exact message. Single tests cover restarting with a new source, a parser
 * that has none yet, very deep nesting and the recognition of digits.
 */
#include "web/vivu_html_parser.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/core_texts.h"

namespace velmora {
namespace {

using namespace std::string_literals;

// "HTMLの解析に失敗しました:" in code page 932, the message of every error before its rest.
const std::string kPrefix =
    "HTML\x82\xcc\x89\xf0\x90\xcd\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd:";

struct Token {
  TTokenKind kind;
  std::string text;
  bool operator==(const Token&) const = default;
};

// GoogleTest prints tokens through this operator when a comparison fails, which gives readable
// text instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Token& token) {
  return out << (token.kind == tkTag    ? "tag"
                 : token.kind == tkText ? "text"
                                        : "end")
             << " \"" << token.text << '"';
}

Token Tag(std::string text) {
  return {tkTag, std::move(text)};
}
Token Text(std::string text) {
  return {tkText, std::move(text)};
}

// The tokens are those before the end or the error. An absent errorRest means that the input ends
// normally, whereas an empty string means an error whose message has nothing after the prefix, as
// when the input stops inside a tag.
struct TokenCase {
  const char* name;
  std::string source;
  std::vector<Token> tokens;
  // When set, the call after the tokens raises EVivuError with the prefix and this rest.
  std::optional<std::string> errorRest;
};

// Brackets nest inside a tag: in "<a<b<c>>>x" the depth rises to 3, the first two ">" lower it to
// 1 and are kept, and the third ends the tag, giving "abc>>". Inner "<" are dropped. Comments and
// CDATA do not nest; they drop both kinds of bracket and end only at their own closing sequence. A
// ">" in text raises at once, so for "a > b" the text before it is never delivered.
const TokenCase kCases[] = {
    {"EmptyText", "", {}, {}},
    {"OnlyLineBreaks", "\r\n\n\r\r\n", {}, {}},
    {"LineBreaksInsideTextDropped", "ab\r\ncd<b>", {Text("abcd"), Tag("b")}, {}},
    {"LoneCarriageReturnDropped", "a\rb", {Text("ab")}, {}},
    {"TextToEndOfInput", "abc", {Text("abc")}, {}},
    {"SpacesAndTabsKept", " \t x <b>", {Text(" \t x "), Tag("b")}, {}},
    {"SpacesBetweenTagsAreText", "<a>  <b>", {Tag("a"), Text("  "), Tag("b")}, {}},
    {"LineBreaksBeforeTokensSkipped", "\r\n<a>\r\n<b>", {Tag("a"), Tag("b")}, {}},
    {"LinkTagPassesUnchanged", "<a href=\"cnt?d=0\">", {Tag("a href=\"cnt?d=0\"")}, {}},
    {"LetterCaseAndQuotesKept", "<A HREF='X'>", {Tag("A HREF='X'")}, {}},
    {"LineBreaksInsideTagDropped", "<a\r\nhref>", {Tag("ahref")}, {}},
    {"EmptyTag", "<>", {Tag("")}, {}},
    {"GreaterThanInText", "a > b", {}, "> b"},
    {"GreaterThanInTextRestRunsToEnd", "x<i>a>b<c>d", {Text("x"), Tag("i")}, ">b<c>d"},
    {"GreaterThanAtStart", ">", {}, ">"},
    {"InputEndsInsideTag", "<b", {}, ""},
    {"LoneOpeningBracket", "<", {}, ""},
    {"InputEndsInsideLaterTag", "<a>text<b c=\"", {Tag("a"), Text("text")}, ""},
    {"NestedTag", "<a <b> c>", {Tag("a b> c")}, {}},
    {"DoublyNestedTag", "<a<b<c>>>x", {Tag("abc>>"), Text("x")}, {}},
    {"NestedTagNeverClosed", "<a<b>", {}, ""},
    {"CommentWithGreaterThan", "<!-- a > b -->x", {Tag("!-- a  b --"), Text("x")}, {}},
    {"ShortestComment", "<!-->x", {Tag("!--"), Text("x")}, {}},
    {"CommentWithThreeDashes", "<!--->", {Tag("!---")}, {}},
    {"CommentIgnoresInnerOpeningBracket", "<!-- <b> -->", {Tag("!-- b --")}, {}},
    {"CommentEndNeedsAdjacentDashes", "<!-- a --\r\n>", {}, ""},
    {"CommentNeverClosed", "<!-- a > b", {}, ""},
    {"SpaceBeforeBangIsNoComment", "< !-- a > b -->", {Tag(" !-- a ")}, ">"},
    {"Cdata", "<![CDATA[x>y]]>z", {Tag("![CDATA[xy]]"), Text("z")}, {}},
    {"CdataIgnoresInnerTags", "<![CDATA[<b>]]>", {Tag("![CDATA[b]]")}, {}},
    {"CdataNeedsExactCase", "<![cdata[a>b]]>", {Tag("![cdata[a")}, ">"},
    {"CdataNeverClosed", "<![CDATA[a>", {}, ""},
    {"NulEndsInput", "ab\0<c>"s, {Text("ab")}, {}},
    {"NulInsideTagEndsInputThere", "<ab\0c>"s, {}, ""},
    {"ErrorRestStopsAtNul", "a>b\0c"s, {}, ">b"},
    {"ShiftJisBytesPassUnchanged",
     "<a href=\"cnt?d=1\">\x92\x6e\x8f\xe3\x83\x66\x83\x57</a>",
     {Tag("a href=\"cnt?d=1\""), Text("\x92\x6e\x8f\xe3\x83\x66\x83\x57"), Tag("/a")},
     {}},
};

class TokenizerCases : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenizerCases, GivesTheTokensThenTheEndOrTheError) {
  const TokenCase& c = GetParam();
  TVivuHtmlParser parser(c.source);
  std::vector<Token> tokens;
  for (std::size_t i = 0; i < c.tokens.size(); ++i) {
    const TTokenKind kind = parser.Next();
    ASSERT_EQ(kind, parser.TokenKind());
    tokens.push_back({kind, parser.TokenText()});
  }
  EXPECT_EQ(tokens, c.tokens);
  if (c.errorRest) {
    try {
      parser.Next();
      FAIL() << "no EVivuError";
    } catch (const EVivuError& error) {
      EXPECT_EQ(std::string(error.what()), kPrefix + *c.errorRest);
    }
  } else {
    // Asking again after the end must be harmless: each further call gives tkEnd again, with an
    // empty text.
    for (int repeat = 0; repeat < 3; ++repeat) {
      EXPECT_EQ(parser.Next(), tkEnd);
      EXPECT_EQ(parser.TokenKind(), tkEnd);
      EXPECT_EQ(parser.TokenText(), "");
    }
  }
}

// The name field becomes part of the test name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Tokens, TokenizerCases, ::testing::ValuesIn(kCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(TokenizerTest, ErrorPrefixIsTheCoreText) {
  // Ties the bytes written out above to the program's own message pattern, so the error cases
  // cannot drift away from it.
  EXPECT_EQ(kPrefix + "%s", std::string(kTextHtmlParseFailed));
}

TEST(TokenizerTest, SetSourceRestartsButKeepsTheTokenUntilNext) {
  TVivuHtmlParser parser("<first>");
  ASSERT_EQ(parser.Next(), tkTag);
  // The new source replaces the input at once, but the current token stays readable until the next
  // call of Next.
  parser.SetSource("second<x>");
  EXPECT_EQ(parser.TokenKind(), tkTag);
  EXPECT_EQ(parser.TokenText(), "first");
  EXPECT_EQ(parser.Next(), tkText);
  EXPECT_EQ(parser.TokenText(), "second");
  EXPECT_EQ(parser.Next(), tkTag);
  EXPECT_EQ(parser.TokenText(), "x");
  EXPECT_EQ(parser.Next(), tkEnd);
}

TEST(TokenizerTest, ACreatedParserIsAtTheEndUntilGivenASource) {
  TVivuHtmlParser parser;
  EXPECT_EQ(parser.TokenKind(), tkEnd);
  EXPECT_EQ(parser.Next(), tkEnd);
  parser.SetSource("<a>");
  EXPECT_EQ(parser.Next(), tkTag);
}

TEST(TokenizerTest, DeeplyNestedTagOfAMillionBytesIsOneToken) {
  // Quadratic re-scanning would make this take minutes; it is here for correctness of depth
  // counting on a long input, not for speed.
  const std::size_t depth = 500'000;
  const std::string source = std::string(depth, '<') + std::string(depth, '>');
  TVivuHtmlParser parser(source);
  ASSERT_EQ(parser.Next(), tkTag);
  // The outermost "<" opens the tag and the other 499,999 are dropped. Of the 500,000 closing
  // brackets all but the last are kept, which leaves depth - 1 of them.
  EXPECT_EQ(parser.TokenText(), std::string(depth - 1, '>'));
  EXPECT_EQ(parser.Next(), tkEnd);
}

struct NumberCase {
  char c;
  bool isNumber;
};

TEST(TokenizerTest, IsNumberIsTrueExactlyForTheTenDigits) {
  // '/' and ':' are the direct neighbours of the digits in ASCII and catch a range that is one too
  // wide. '\x82' is negative where char is signed, so it tests that case as well.
  const NumberCase cases[] = {{'0', true},  {'5', true},     {'9', true},    {'/', false},
                              {':', false}, {'a', false},    {' ', false},   {'\0', false},
                              {'"', false}, {'\x82', false}, {'\x4f', false}};
  for (const NumberCase& c : cases) {
    EXPECT_EQ(TVivuHtmlParser::IsNumber(c.c), c.isNumber) << int{c.c};
  }
}

}  // namespace
}  // namespace velmora
