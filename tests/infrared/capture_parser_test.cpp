// Captures as the usual tools write them, and what is refused, with the line named.
#include <gtest/gtest.h>

#include <string>

#include "infrared/capture_conversion.h"
#include "infrared/capture_parser.h"

namespace velmora {
namespace {

// Feeds raw capture bytes to ParseCapture and ConvertCapture and checks what comes back. The rows
// of kCases all go through one parameterised test, which compares the sample count of an accepted
// input or the line and text of a refused one. The plain tests after it check exact values and
// line numbers, the sample limit, and captures that parse but hold nothing to convert. Each test
// builds its own input, so they can run in any order.
struct ParseCase {
  const char* Name;
  // A std::string, since the binary rows hold zero bytes that would end a C string early.
  std::string Bytes;
  bool Ok;
  // Compared for refused inputs too, so the parser has to set the format before it fails.
  CaptureFormat Format;
  // Carrier and timeout comments of ir-ctl text count as samples: three durations and "# timeout
  // 125000" make 4.
  std::size_t Samples;
  // Counts from 1. In a binary stream it counts samples: one whole word and two stray bytes give
  // 2.
  std::size_t ErrorLine;  // with the error
  // Only a part of the message, searched for anywhere in it.
  const char* ErrorText;
};

// Packs each word low byte first, whatever the host's byte order. 0x01002328 becomes 28 23 00 01:
// kind 1 (pulse) in the top byte, 0x2328 = 9000 µs in the lower three.
std::string Binary(std::initializer_list<std::uint32_t> words) {
  std::string out;
  for (std::uint32_t w : words) {
    for (int i = 0; i < 4; ++i)
      out += static_cast<char>((w >> (8 * i)) & 0xFF);
  }
  return out;
}

// The first row's space of 16777215 is accepted, while a pulse of 16000001 is refused.
const ParseCase kCases[] = {
    {"Mode2WithHeaderAndComments",
     "Using driver default on device /dev/lirc0\nTrying device: /dev/lirc0\n"
     "Using device: /dev/lirc0\n# a button\nspace 16777215\npulse 9000\nspace 4500\n"
     "pulse 560\ntimeout 125000\n",
     true, CaptureFormat::kMode2Text, 5, 0, ""},
    {"Mode2Crlf", "pulse 9000\r\nspace 4500\r\npulse 560\r\n", true, CaptureFormat::kMode2Text, 3,
     0, ""},
    {"IrCtlOneLine", "+9000 -4500 +560\n# timeout 125000\n", true, CaptureFormat::kIrCtlText, 4, 0,
     ""},
    {"IrCtlManyLines", "+9000 -4500 +560 -560\n+560 -1690 +560\n", true, CaptureFormat::kIrCtlText,
     7, 0, ""},
    {"IrCtlCarrier", "# carrier 38000Hz\n+600 -600 +600\n", true, CaptureFormat::kIrCtlText, 4, 0,
     ""},
    {"Binary", Binary({0x00FFFFFF, 0x01002328, 0x00001194, 0x01000230, 0x0301E848}), true,
     CaptureFormat::kMode2Binary, 5, 0, ""},
    {"Empty", "", true, CaptureFormat::kMode2Text, 0, 0, ""},
    {"ZeroDuration", "pulse 9000\nspace 0\n", false, CaptureFormat::kMode2Text, 0, 2,
     "a duration of 0"},
    {"OverSixteenSeconds", "pulse 16000001\n", false, CaptureFormat::kMode2Text, 0, 1,
     "a duration of 16000001"},
    {"HugeNumber", "pulse 9000\n+99999999999999999999\n", false, CaptureFormat::kMode2Text, 0, 2,
     "too large"},
    {"UnknownLine", "pulse 9000\nspace 4500\nhello world\n", false, CaptureFormat::kMode2Text, 0, 3,
     "unknown line 'hello world'"},
    {"NotANumber", "pulse 9k\n", false, CaptureFormat::kMode2Text, 0, 1, "'9k' is no number"},
    {"BadIrCtlToken", "+9000 -4500 x560\n", false, CaptureFormat::kIrCtlText, 0, 1,
     "'x560' is neither"},
    {"BinaryNotMode2",
     std::string("\x7f"
                 "ELF\x02\x01\x01\x00",
                 8),
     false, CaptureFormat::kMode2Binary, 0, 1, "not a mode2 stream"},
    {"CrOnlyLineEnds", "pulse 9000\rspace 4500\rpulse 560\r", true, CaptureFormat::kMode2Text, 3, 0,
     ""},
    {"ByteOrderMark", "\xEF\xBB\xBFpulse 9000\r\nspace 4500\r\npulse 560\r\n", true,
     CaptureFormat::kMode2Text, 3, 0, ""},
    {"EscapeSequencesAreShownNotSent",
     "pulse 9000\nx\x1B]0;title\x1B\\\x1B[2J\xFF\xC2\x9B\xC3\xA9\n", false,
     CaptureFormat::kMode2Text, 0, 2,
     "unknown line 'x\\x1B]0;title\\x1B\\\\x1B[2J\\xFF\\xC2\\x9B\xC3\xA9'"},
    {"HugeTokenIsCut", "+9000 -" + std::string(1 << 20, 'x') + "\n", false,
     CaptureFormat::kIrCtlText, 0, 1, "'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx'... is no number"},
    {"BinaryCutShort", Binary({0x01002328}) + std::string("\x01\x02", 2), false,
     CaptureFormat::kMode2Binary, 0, 2, "ends inside a sample"},
};

class CaptureParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CaptureParsing, ReadsOrNamesTheLine) {
  const ParseCase& c = GetParam();
  const CaptureParse parsed = ParseCapture(c.Bytes);
  // Must stop the test on a mismatch: the refusal branch below dereferences Error, which an
  // accepted capture does not have.
  ASSERT_EQ(parsed.Ok(), c.Ok) << (parsed.Error ? parsed.Error->Text() : "");
  EXPECT_EQ(parsed.Capture.Format, c.Format);
  if (c.Ok) {
    EXPECT_EQ(parsed.Capture.Samples.size(), c.Samples);
  } else {
    EXPECT_EQ(parsed.Error->Line, c.ErrorLine);
    EXPECT_NE(parsed.Error->Text().find(c.ErrorText), std::string::npos) << parsed.Error->Text();
    // The content is quoted, never copied whole.
    EXPECT_LT(parsed.Error->Text().size(), 200U);
  }
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Inputs, CaptureParsing, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.Name); });

TEST(CaptureParsing, KeepsKindsValuesAndLines) {
  const CaptureParse parsed =
      ParseCapture("# x\npulse 10\n\nspace 20\ntimeout 30\ncarrier 38000\n");
  ASSERT_TRUE(parsed.Ok());
  const std::vector<PulseSample> expected = {{PulseKind::kPulse, 10},
                                             {PulseKind::kSpace, 20},
                                             {PulseKind::kTimeout, 30},
                                             {PulseKind::kFrequency, 38000}};
  EXPECT_EQ(parsed.Capture.Samples, expected);
  EXPECT_EQ(parsed.Capture.Lines, (std::vector<std::uint32_t>{2, 4, 5, 6}));
}

TEST(CaptureParsing, RefusesMoreSamplesThanItsLimit) {
  std::string text;
  for (int i = 0; i < 20; ++i)
    text += "pulse 500\nspace 500\n";
  const CaptureParse parsed = ParseCapture(text, CaptureLimits{30});
  ASSERT_FALSE(parsed.Ok());
  EXPECT_EQ(parsed.Error->Line, 31U);
}

TEST(CaptureConversion, RefusesCapturesWithoutAFrame) {
  // The empty text parses without error, as the Empty row shows, yet has nothing to convert.
  for (const char* text : {"", "space 1000\ntimeout 125000\n", "pulse 300\ntimeout 125000\n"}) {
    const CaptureConversion converted = ConvertCapture(text);
    ASSERT_FALSE(converted.Ok()) << text;
    // rfind from position 0 finds the text only at the very start, so this is a prefix test.
    EXPECT_EQ(converted.Error->Text().rfind("no frame", 0), 0U) << converted.Error->Text();
  }
}

TEST(CaptureConversion, RefusesAPulseTrainWithoutPause) {
  std::string text = "# a stuck receiver\n";
  for (int i = 0; i < 5000; ++i)
    text += "pulse 500\nspace 500\n";
  const CaptureConversion converted = ConvertCapture(text);
  ASSERT_FALSE(converted.Ok());
  EXPECT_EQ(converted.Error->Line, 2U);
  EXPECT_NE(converted.Error->Text().find("without a pause"), std::string::npos);
}

}  // namespace
}  // namespace velmora
