// The reader and encoder of lircd.conf: the durations lircd's transmitter would send.
#include <gtest/gtest.h>

#include "infrared/test_remotes.h"
#include "remote_files/lirc_encoder.h"
#include "remote_files/lircd_conf.h"

namespace velmora {
namespace {

TEST(LircdConf, ReadsRemotesAndCountsWhatItLeavesOut) {
  // The second remote appended here has zero lengths for both its one and its zero, so there is
  // nothing to send and it is the one skipped.
  const std::string text = std::string(testing::kTestRemotes) +
                           "begin remote\n name raw\n flags RAW_CODES\n begin raw_codes\n"
                           " name A\n 100 200 300\n end raw_codes\nend remote\n"
                           "begin remote\n name usb\n bits 8\n one 0 0\n zero 0 0\n"
                           " begin codes\n A 0x1\n end codes\nend remote\n";
  const LircParse parsed = ParseLircdConf(text, "x");
  ASSERT_FALSE(parsed.Error) << parsed.Error->Text();
  ASSERT_EQ(parsed.Remotes.size(), 11U);
  EXPECT_EQ(parsed.Remotes[0].Codes.size(), 3U);
  EXPECT_EQ(parsed.Remotes[1].ToggleBitMask, 0x800U);
  // The raw remote is last because the skipped one leaves no entry behind.
  const LircRemote& raw = parsed.Remotes.back();
  EXPECT_TRUE(raw.RawCodes);
  ASSERT_EQ(raw.Codes.size(), 1U);
  EXPECT_EQ(raw.Codes[0].Raw, (std::vector<std::uint32_t>{100, 200, 300}));
  EXPECT_EQ(parsed.Skipped.size(), 1U);
}

TEST(LircEncoder, SendsSpaceEncodedBitsMostSignificantFirst) {
  // A copy, since the parse result is a temporary and a reference into it would dangle after this
  // line.
  const LircRemote nec = ParseLircdConf(testing::kTestRemotes, "x").Remotes[0];
  const EncodedFrame frame = EncodeLircFrame(nec, 0x00FF, 0);
  // Two for the leader, 32 bits of a pulse and a space each, and a closing pulse: 2 + 64 + 1 = 67.
  ASSERT_EQ(frame.Durations.size(), 67U);
  EXPECT_EQ(frame.Durations[0], 9000U);
  // Index 2 is the first bit's pulse and index 3 its space. 0x4 is 0100, so a short space comes
  // first and the long one at index 5.
  EXPECT_EQ(frame.Durations[3], 560U);   // 0x40BF: 0 first
  EXPECT_EQ(frame.Durations[5], 1690U);  // then 1
  EXPECT_EQ(frame.Durations.back(), 560U);
  // The repeat is a leader and a closing pulse, with no bits of the code.
  EXPECT_EQ(EncodeLircRepeat(nec, 0x00FF, 0).Durations,
            (std::vector<std::uint32_t>{9000, 2250, 560}));
}

TEST(LircEncoder, SendsBiphaseWithRc6sDoubleBitAndToggles) {
  const auto remotes = ParseLircdConf(testing::kTestRemotes, "x").Remotes;
  const LircRemote& rc6 = remotes[2];
  const EncodedFrame frame = EncodeLircFrame(rc6, 0x7BF3, 0);
  // Leader, then the start bit (a 0 to lircd: pulse first), mode bits, and the double-length
  // trailer bit joined to its neighbours.
  EXPECT_EQ(frame.Durations[0], 2666U);
  // The space keeps its own length because a pulse follows. A bit starting with a space would have
  // been added to it.
  EXPECT_EQ(frame.Durations[1], 889U);
  EXPECT_EQ(frame.Durations[2], 444U);
  // An odd count means the frame ends on a pulse, as it began.
  EXPECT_EQ(frame.Durations.size() % 2, 1U);
  EXPECT_NE(EncodeLircFrame(rc6, 0x7BF3, rc6.ToggleBitMask).Durations, frame.Durations);
  const LircRemote& rc5 = remotes[1];
  // The code is the same on both sides, so only the toggle state can make the difference.
  EXPECT_NE(EncodeLircFrame(rc5, 0x1001, rc5.ToggleBitMask).Durations,
            EncodeLircFrame(rc5, 0x1001, 0).Durations);
}

}  // namespace
}  // namespace velmora
