/*
 * Checks how IniFile reads an INI image into sections and values and writes them back as text. The
 * lookups run from a table of small images, each parsed afresh and asked for one key of one
 * section. The other tests cover the section list, the order and line ends of a written image, a
 * value that holds line breaks, and an image of several megabytes. The images are strings in
 * memory, and each test builds its own IniFile.
 */
#include "command_table/ini_file.h"

#include <gtest/gtest.h>

#include "support/case_name.h"

namespace velmora {
namespace {

using namespace std::literals;

struct LookUpCase {
  std::string_view name;
  std::string_view image;
  std::string_view section;
  std::string_view key;
  // Holds nullopt when the section or the key is not found, which differs from an empty value: the
  // line k= gives an empty text, a missing k gives nullopt.
  std::optional<std::string_view> value;
};

class IniFileLookUpTest : public ::testing::TestWithParam<LookUpCase> {};

TEST_P(IniFileLookUpTest, ReadsTheValue) {
  const LookUpCase& c = GetParam();
  EXPECT_EQ(IniFile::Parse(c.image).Value(c.section, c.key), c.value) << c.name;
}

// Both sections hold the same key, so a lookup that ignored the section would give 1 instead of 2.
constexpr std::string_view kTwoSections = "[S]\r\nk=1\r\n\r\n[T]\r\nk=2\r\n";

// A bracket without its end is an ordinary line: [T has no = and is skipped, so the k after it
// stays in S, while [T=1 gives a key named [T. Texts with a NUL inside carry the sv suffix,
// because a view made from a plain literal would end at that NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniFileLookUpTest,
    ::testing::Values(
        LookUpCase{"plain", "[S]\r\nk=v\r\n", "S", "k", "v"},
        LookUpCase{"second section", kTwoSections, "T", "k", "2"},
        LookUpCase{"section in any case", "[@AppData]\r\nk=v\r\n", "@APPDATA", "k", "v"},
        LookUpCase{"key in any case", "[S]\r\nMatchLength=9\r\n", "s", "matchLENGTH", "9"},
        LookUpCase{"blanks stripped", " \t[ S ] \r\n  k \t=  a b  \r\n", "S", "k", "a b"},
        LookUpCase{"control bytes are blanks", "[S]\r\n\x01k=v\x1f\r\n", "S", "k", "v"},
        LookUpCase{"split at the first =", "[S]\r\nk=a=b\r\n", "S", "k", "a=b"},
        LookUpCase{"empty value is present", "[S]\r\nk=\r\n", "S", "k", ""},
        LookUpCase{"missing key", "[S]\r\nk=v\r\n", "S", "x", std::nullopt},
        LookUpCase{"missing section", "[S]\r\nk=v\r\n", "T", "k", std::nullopt},
        LookUpCase{"line before the first section", "k=v\r\n[S]\r\n", "S", "k", std::nullopt},
        LookUpCase{"comment", "[S]\r\n;k=v\r\n", "S", ";k", std::nullopt},
        LookUpCase{"indented comment", "[S]\r\n  ;k=v\r\n", "S", ";k", std::nullopt},
        LookUpCase{"line without =", "[S]\r\nk\r\nk=v\r\n", "S", "k", "v"},
        LookUpCase{"empty section name", "[]\r\nk=v\r\n", "", "k", "v"},
        LookUpCase{"blank section name", "[   ]\r\nk=v\r\n", "", "k", "v"},
        LookUpCase{"bracket without end", "[S]\r\n[T\r\nk=v\r\n", "S", "k", "v"},
        LookUpCase{"key after unclosed bracket", "[S]\r\n[T=1\r\n", "S", "[T", "1"},
        LookUpCase{"LF line ends", "[S]\nk=v\n", "S", "k", "v"},
        LookUpCase{"CR line ends", "[S]\rk=v\r", "S", "k", "v"},
        LookUpCase{"no final line end", "[S]\r\nk=v", "S", "k", "v"},
        LookUpCase{"first of two keys", "[S]\r\nk=1\r\nK=2\r\n", "S", "k", "1"},
        LookUpCase{"repeated section continues", "[S]\r\na=1\r\n[T]\r\n[s]\r\nb=2\r\n", "S", "b",
                   "2"},
        LookUpCase{"repeated section keeps first", "[S]\r\na=1\r\n[s]\r\na=2\r\n", "S", "a", "1"},
        LookUpCase{"bytes kept", "[S]\r\nk=\x83\x65\x83\x58\x83\x67\x00\xff\r\n"sv, "S", "k",
                   "\x83\x65\x83\x58\x83\x67\x00\xff"sv},
        // The trail byte of a double-byte character is never folded: 0x83 0x41 is one
        // character and 0x83 0x61 another.
        LookUpCase{"trail byte kept apart", "[\x83\x41]\r\nk=v\r\n", "\x83\x61", "k", std::nullopt},
        LookUpCase{"letters after a character fold", "[\x83\x41X]\r\nk=v\r\n", "\x83\x41x", "k",
                   "v"}),
    [](const auto& testInfo) { return testing::Words(testInfo.param.name); });

// Five headers give four sections, because [a] continues [A], whose first spelling is kept.
TEST(IniFile, ListsSectionsInFileOrderOnce) {
  const IniFile file = IniFile::Parse("[b]\r\n[A]\r\n[@x]\r\n[a]\r\n[]\r\n");
  ASSERT_EQ(file.SectionCount(), 4U);
  EXPECT_EQ(file.SectionName(0), "b");
  EXPECT_EQ(file.SectionName(1), "A");
  EXPECT_EQ(file.SectionName(2), "@x");
  EXPECT_EQ(file.SectionName(3), "");
  EXPECT_EQ(file.FindSection("a"), 1U);
  EXPECT_EQ(file.FindSection("c"), IniFile::kNoSection);
}

TEST(IniFile, WritesSectionsAndKeysInFirstWrittenOrderWithCrLf) {
  IniFile file;
  file.Write("Second", "b", "1");
  file.Write("First", "x", "");
  file.Write("second", "A", "2");
  file.Write("SECOND", "B", "3");  // the same key: its value changes, its place stays
  EXPECT_EQ(file.Image(),
            "[Second]\r\nb=3\r\nA=2\r\n\r\n"
            "[First]\r\nx=\r\n\r\n");
  EXPECT_EQ(IniFile().Image(), "");
}

// Each CR and each LF becomes a blank, so a CR LF pair leaves two. Written unchanged, [T] would
// start a line of its own and be read back as a second section.
TEST(IniFile, KeepsEveryLineOnItsOwnLineWhenWriting) {
  IniFile file;
  file.Write("S", "k", "a\r\n[T]\r\nx=1");
  const IniFile back = IniFile::Parse(file.Image());
  EXPECT_EQ(back.SectionCount(), 1U);
  EXPECT_EQ(back.Value("S", "k"), "a  [T]  x=1");
}

TEST(IniFile, ReadsLongLinesBinaryBytesAndManySections) {
  std::string image = "[S]\r\nlong=" + std::string(5'000'000, 'x') + "\r\n";
  // Bytes 10 and 13 are line breaks, so this run falls into several lines; the CR LF added after
  // it puts k=v on a line of its own.
  for (int c = 0; c < 256; ++c)
    image += static_cast<char>(c);
  image += "\r\nk=v\r\n";
  for (int i = 0; i < 1'000'000; ++i)
    image += "[@" + std::to_string(i) + "]\r\n";
  for (int i = 0; i < 100'000; ++i)
    image += "[s]\nk" + std::to_string(i) + "=1\n";
  const IniFile file = IniFile::Parse(image);
  // The repeated [s] headers all fold into S, so the count is the million @ sections plus S
  // itself.
  EXPECT_EQ(file.SectionCount(), 1'000'001U);
  EXPECT_EQ(file.Value("S", "long")->size(), 5'000'000U);
  EXPECT_EQ(file.Value("S", "k"), "v");
  EXPECT_EQ(file.Value("S", "k99999"), "1");
}

}  // namespace
}  // namespace velmora
