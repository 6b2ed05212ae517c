// The reader of IR signals files: raw and decoded entries as the public database writes them,
// and a clear message naming the line for every way a file can be broken.
#include "remote_files/ir_signals_file.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

constexpr const char* kHeader = "Filetype: IR signals file\nVersion: 1\n";

TEST(IrSignalsFile, ReadsRawAndParsedEntriesBetweenComments) {
  // The three entries differ on purpose. The second ends its lines with CR LF, and the names and
  // values expected below carry no trailing CR. The third has an even count of durations, so its
  // last one, 108000, is a space and not a mark.
  const std::string text = std::string(kHeader) +
                           "# \n# TV remote\n#\n"
                           "name: Power\ntype: raw\nfrequency: 38000\nduty_cycle: 0.330000\n"
                           "data: 9024 4512 579 552 579\n"
                           "#\n"
                           "name: Vol_up\r\ntype: parsed\r\nprotocol: NECext\r\n"
                           "address: 04 F1 00 00\r\ncommand: 02 FD 00 00\r\n"
                           "#\n"
                           "name: Ends quiet\ntype: raw\nfrequency: 38000\nduty_cycle: 0.33\n"
                           "data: 500 600 700 108000\n";
  const IrSignalsParse parsed = ParseIrSignalsFile(text);
  // The text after << is evaluated only when the assertion fails, so Error is not dereferenced
  // after a good parse.
  ASSERT_TRUE(parsed.Ok()) << parsed.Error->Text();
  ASSERT_EQ(parsed.Entries.size(), 3U);

  const IrSignalEntry& raw = parsed.Entries[0];
  EXPECT_EQ(raw.Name, "Power");
  // An entry's line is that of its "name:": two header lines and three comment lines come before
  // it.
  EXPECT_EQ(raw.Line, 6U);
  EXPECT_TRUE(raw.Raw);
  EXPECT_EQ(raw.Frequency, 38000U);
  EXPECT_DOUBLE_EQ(raw.DutyCycle, 0.33);
  // Five durations, an odd count, start and end on a mark, so nothing is cut from the end.
  EXPECT_EQ(raw.Durations, (std::vector<std::uint32_t>{9024, 4512, 579, 552, 579}));

  const IrSignalEntry& decoded = parsed.Entries[1];
  EXPECT_FALSE(decoded.Raw);
  EXPECT_EQ(decoded.Name, "Vol_up");
  EXPECT_EQ(decoded.Protocol, "NECext");
  // The bytes are read lowest first: 04 + (F1 << 8) = 0xF104.
  EXPECT_EQ(decoded.AddressValue(), 0xF104U);
  EXPECT_EQ(decoded.CommandValue(), 0xFD02U);

  // The quiet a receiver wrote after the last mark is no part of the signal.
  EXPECT_EQ(parsed.Entries[2].Durations, (std::vector<std::uint32_t>{500, 600, 700}));
}

struct Broken {
  // Becomes the suffix of the test's name, so it must be unique and made of letters and digits.
  const char* Name;
  std::string Text;
  // The whole message, compared for equality, so a change to the reader's wording has to be made
  // here too.
  const char* Error;
};

class IrSignalsFileBroken : public ::testing::TestWithParam<Broken> {};

TEST_P(IrSignalsFileBroken, NamesTheLineAndWhatIsWrong) {
  const IrSignalsParse parsed = ParseIrSignalsFile(GetParam().Text);
  ASSERT_FALSE(parsed.Ok());
  EXPECT_EQ(parsed.Error->Text(), GetParam().Error);
}

const std::string kRaw = "name: A\ntype: raw\nfrequency: 38000\nduty_cycle: 0.33\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, IrSignalsFileBroken,
    ::testing::Values(
        Broken{"Empty", "", "the file ended before its \"Filetype\" and \"Version\" lines"},
        Broken{"OtherFiletype", "Filetype: IR library file\nVersion: 1\n",
               "line 1: expected \"Filetype: IR signals file\""},
        Broken{"OtherVersion", "Filetype: IR signals file\nVersion: 2\n",
               "line 2: expected \"Version: 1\""},
        Broken{"NoColon", std::string(kHeader) + "name: A\ntype raw\n",
               "line 4: \"type raw\" is no \"key: value\" line"},
        Broken{"KeyBeforeName", std::string(kHeader) + "type: raw\n",
               "line 3: \"type\" before the first \"name:\""},
        Broken{"UnknownKey", std::string(kHeader) + "name: A\ncolour: red\n",
               "line 4: unknown key \"colour\""},
        Broken{"UnknownType", std::string(kHeader) + "name: A\ntype: learned\n",
               "line 4: type \"learned\" is neither raw nor parsed"},
        Broken{"NotADuration", std::string(kHeader) + kRaw + "data: 9000 45x0 560\n",
               "line 7: \"45x0\" is no whole number"},
        Broken{"ZeroDuration", std::string(kHeader) + kRaw + "data: 9000 0 560\n",
               "line 7: a duration of 0 µs"},
        Broken{"RawWithoutData", std::string(kHeader) + kRaw + "#\nname: B\n",
               "line 8: entry \"A\" (line 3) is raw without data"},
        Broken{"NoType", std::string(kHeader) + "name: A\n",
               "line 3: entry \"A\" (line 3) has no type"},
        Broken{
            "ParsedWithoutCommand",
            std::string(kHeader) + "name: A\ntype: parsed\nprotocol: NEC\naddress: 00 00 00 00\n",
            "line 6: entry \"A\" (line 3) is parsed without protocol, address and command"},
        Broken{"ThreeAddressBytes",
               std::string(kHeader) + "name: A\ntype: parsed\nprotocol: NEC\naddress: 00 00 00\n",
               "line 6: address has 3 bytes, not four"},
        Broken{"FiveCommandBytes",
               std::string(kHeader) + "name: A\ntype: parsed\ncommand: 01 02 03 04 05\n",
               "line 5: command has more than four bytes"},
        Broken{"NotHex", std::string(kHeader) + "name: A\ntype: parsed\naddress: 0G 00 00 00\n",
               "line 5: address byte \"0G\" is not two hex digits"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.Name); });

TEST(IrSignalsFile, KeepsTheEntriesBeforeABrokenOne) {
  const IrSignalsParse parsed =
      ParseIrSignalsFile(std::string(kHeader) + kRaw + "data: 1 2 3\n#\nname: B\ntype: x\n");
  ASSERT_FALSE(parsed.Ok());
  // The half-read B is not among the entries.
  ASSERT_EQ(parsed.Entries.size(), 1U);
  EXPECT_EQ(parsed.Entries[0].Name, "A");
}

}  // namespace
}  // namespace velmora
