// Remotes read from their files: each format's button gives the block that a real press of that
// button gives (played by the protocol's own definition through a receiver's distortions, or
// the capture itself), a broken file is refused naming its line, and the formats are told apart
// by their content.
#include "remote_files/remote_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "infrared/capture_conversion.h"
#include "infrared/live_press_converter.h"
#include "infrared/test_remotes.h"
#include "ir_corpus/capture_writer.h"
#include "ir_corpus/receiver_model.h"
#include "remote_files/kernel_protocols.h"
#include "remote_files/lirc_encoder.h"
#include "remote_files/lircd_conf.h"
#include "remote_files/parsed_signal_encoder.h"

namespace velmora {
namespace {

using corpus::PressGenerator;
using corpus::ReceiverModel;

// Binary mode hands the reader the line ends just as they are on disk. A path that cannot be
// opened gives an empty string instead of an error; ReadRemoteFile refuses empty text, so the
// caller's check of Ok() is what catches a wrong data directory.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The block reception makes of the samples, as a kernel receiver delivers them.
std::optional<RemoteDataBlock> ReceivedBlock(const std::vector<PulseSample>& samples) {
  // A converter of its own for this call keeps one press from reaching the block of the next. The
  // block is taken only once the input is finished, and the result is empty when the samples make
  // no block.
  LivePressConverter converter;
  converter.Feed(samples);
  converter.Finish();
  return converter.TakeBlock();
}

// Presses of a lircd.conf remote's button: several, each with its own distortions, the toggle
// bits flipped at every other press, some held.
std::vector<std::optional<RemoteDataBlock>> RealPresses(const LircRemote& remote,
                                                        std::uint64_t code, std::uint64_t seed) {
  // The generator stays outside the loop: a new one for each press would start from the same seed
  // every time.
  PressGenerator generator(ReceiverModel{}, seed);
  std::vector<std::optional<RemoteDataBlock>> out;
  // Press numbers 0 to 3 take in both states of a toggle. An import whose block depended on the
  // toggle would therefore differ from some of these presses.
  for (int press = 0; press < 4; ++press)
    out.push_back(ReceivedBlock(generator.Press(remote, code, press)));
  return out;
}

// The durations as a receiver hands them over, each edge moved and the clock off.
std::vector<PulseSample> Distorted(const std::vector<std::uint32_t>& durations,
                                   std::uint64_t seed) {
  PressGenerator generator(ReceiverModel{}, seed);
  // The train needs an idle line in front and an end behind: 500 ms of space before the first
  // pulse, and a 125 ms timeout after the last one. Only the durations between them go through the
  // receiver model.
  std::vector<PulseSample> out = {{PulseKind::kSpace, 500'000}};
  // The factor 1.002 is a clock 0.2 % off, about 18 µs on a leader of 9000 µs, on top of the moved
  // edges.
  const std::vector<PulseSample> received = generator.Receive(durations, 1.002);
  out.insert(out.end(), received.begin(), received.end());
  out.push_back({PulseKind::kTimeout, 125'000});
  return out;
}

// Two blocks of one button: equal but for what a press measures of a generic format's timing
// (its unit and lengths, and the check over them), which lies outside every comparison.
::testing::AssertionResult SameSignal(const std::optional<RemoteDataBlock>& imported,
                                      const std::optional<RemoteDataBlock>& real) {
  // Two missing blocks count as the same signal, since a press that cannot be read and an import
  // that gives nothing agree. A test that must see blocks therefore has to assert or count them
  // itself. With one side missing, the message names the side that has none.
  if (!imported || !real)
    return imported.has_value() == real.has_value()
               ? ::testing::AssertionSuccess()
               : ::testing::AssertionFailure()
                     << (imported ? "the real press" : "the import") << " gives no block";
  for (std::size_t i = 0; i < imported->size(); ++i) {
    // Both ranges are half open: bytes 92 to 107 and 232 to 235 may differ, while 91, 108, 231 and
    // 236 must match. They are passed over whatever format the block holds, and they have to move
    // along if the block's layout changes.
    const bool measured = (i >= 92 && i < 108) || (i >= 232 && i < 236);
    if (!measured && (*imported)[i] != (*real)[i])
      return ::testing::AssertionFailure() << "the blocks differ at byte " << i;
  }
  return ::testing::AssertionSuccess();
}

// The name is matched as Find matches it, so another letter case also finds the button. The
// reference points into `read`, which has to outlive it.
const ImportedButton& ButtonOf(const RemoteFileRead& read, const std::string& name) {
  const ImportedButton* button = read.Remote.Find(name);
  // Throwing ends the test with the name in its report, where following the null pointer would end
  // the whole test program.
  if (button == nullptr)
    throw std::runtime_error("no button " + name);
  return *button;
}

// Buttons of a file with the code a decoded entry of an IR signals file would give them.
struct DecodedButton {
  // The name to look up in the file that was read; the three fields below go to EncodeProtocolCode
  // and describe the signal expected under that name.
  const char* Name;
  const char* Protocol;
  std::uint32_t Address;
  std::uint32_t Command;
};

// Compares two independent routes to a block: the button as the file's reader gives it, and the
// same code built by EncodeProtocolCode, then played and received with distortions. The ASSERT
// lines return from this helper alone, so a failure skips the remaining buttons of the list but
// the calling test goes on.
void ExpectRealPressesOf(const RemoteFileRead& read, const std::vector<DecodedButton>& buttons) {
  for (const DecodedButton& b : buttons) {
    SCOPED_TRACE(b.Name);
    const ImportedSignal imported = ImportedBlock(ButtonOf(read, b.Name));
    ASSERT_TRUE(imported.Block) << imported.Reason;
    const std::optional<ProtocolCode> code = EncodeProtocolCode(b.Protocol, b.Address, b.Command);
    ASSERT_TRUE(code);
    for (const std::optional<RemoteDataBlock>& real : RealPresses(code->Remote, code->Code, 9))
      EXPECT_TRUE(SameSignal(imported.Block, real));
  }
}

// Reads the test remotes twice, once through the importer under test and once through
// ParseLircdConf. The second reading supplies the definitions from which the presses are played,
// so each imported block is held against four received presses of its own code.
TEST(ImportedLircdConf, EveryButtonGivesTheBlockOfItsRealPresses) {
  const RemoteFileRead read = ReadRemoteFile(testing::kTestRemotes);
  // The error is dereferenced only when the assertion fails, as gtest evaluates the streamed
  // message only then; a file read without error has none to show.
  ASSERT_TRUE(read.Ok()) << read.Error->Text();
  EXPECT_EQ(read.Remote.Format, RemoteFileFormat::kLircdConf);
  const LircParse parsed = ParseLircdConf(testing::kTestRemotes, "");
  std::size_t blocks = 0;
  for (const LircRemote& remote : parsed.Remotes) {
    for (const LircCode& code : remote.Codes) {
      SCOPED_TRACE(remote.Name + "/" + code.Name);
      // The remote's name in front keeps the lookup inside that remote, even where another one has
      // a button of the same name.
      const ImportedSignal imported = ImportedBlock(ButtonOf(read, remote.Name + "/" + code.Name));
      // The code's line number serves as the seed, which gives codes on different lines different
      // distortions and still repeats the same ones on every run.
      for (const std::optional<RemoteDataBlock>& real : RealPresses(remote, code.Code, code.Line))
        EXPECT_TRUE(SameSignal(imported.Block, real)) << imported.Reason;
      blocks += imported.Block ? 1 : 0;
    }
  }
  // SameSignal accepts a pair without blocks, so without this floor the test would pass even if no
  // button gave one.
  EXPECT_GE(blocks, 25U);
}

// Writes two NEC frames as raw codes, the way a recorded remote looks, and reads them back. The
// durations must return exactly, and the block must match both the distorted durations and a press
// played from the NEC definition, so the raw form has to lead to the same block as the protocol.
TEST(ImportedLircdConf, RawCodesGiveTheBlockOfTheirDurationsReceived) {
  const LircRemote& nec = testing::TestRemote("nec");
  std::ostringstream text;
  text << "# learned with irrecord --force\nbegin remote\n  name learned\n  flags RAW_CODES\n"
          "  eps 30\n  gap 40000\n  begin raw_codes\n";
  for (std::size_t i = 0; i < 2; ++i) {
    text << "    name KEY_" << nec.Codes[i].Name << "\n";
    const std::vector<std::uint32_t> durations =
        EncodeLircFrame(nec, nec.Codes[i].Code, 0).Durations;
    // A new line starts before durations 0, 6, 12 and so on, so a frame of 67 durations covers 12
    // lines. The reader has to join them into one signal until the next name or the end of the
    // block.
    for (std::size_t d = 0; d < durations.size(); ++d)
      text << (d % 6 == 0 ? "\n      " : " ") << durations[d];
    text << "\n";
  }
  text << "  end raw_codes\nend remote\n";
  const RemoteFileRead read = ReadRemoteFile(text.str());
  ASSERT_TRUE(read.Ok()) << read.Error->Text();
  ASSERT_EQ(read.Remote.Buttons.size(), 2U);
  EXPECT_EQ(read.Remote.Buttons[1].Name, "KEY_B");
  EXPECT_EQ(read.Remote.Buttons[1].Protocol, "raw");
  for (std::size_t i = 0; i < 2; ++i) {
    const ImportedButton& button = read.Remote.Buttons[i];
    // Exact equality holds here because the numbers were only written as text and read again; no
    // receiver has touched them yet.
    EXPECT_EQ(button.Durations, EncodeLircFrame(nec, nec.Codes[i].Code, 0).Durations);
    const ImportedSignal imported = ImportedBlock(button);
    ASSERT_TRUE(imported.Block) << imported.Reason;
    EXPECT_TRUE(SameSignal(imported.Block, ReceivedBlock(Distorted(button.Durations, i))));
    EXPECT_TRUE(SameSignal(imported.Block, RealPresses(nec, nec.Codes[i].Code, 3)[0]));
  }
}

// A kernel keymap's scancode against the same code played by the protocol's definition as the
// decoded entries of IR signals files write it (address and command, their own encoder).
struct KeymapCase {
  const char* Protocol;
  // Empty leaves the variant line out of the keymap, and the reader must then tell the variant
  // from the scancode: plain "nec" with 0x61D601 has to play as the extended form, and plain
  // "sony" with 0x1A0B15 as the 20-bit one.
  const char* Variant;
  std::uint64_t Scancode;
  // The same signal in the terms of EncodeProtocolCode: its protocol name, then the address and
  // command that the scancode packs into one number.
  const char* Decoded;
  std::uint32_t Address;
  std::uint32_t Command;
};

class ImportedScancode : public ::testing::TestWithParam<KeymapCase> {};

// Builds a keymap of one table and one key around the scancode, imports it, and compares the block
// with presses of the equivalent decoded entry. The two sides use separate encoders, so a mistake
// in unpacking the scancode shows up as a differing block.
TEST_P(ImportedScancode, GivesTheBlockOfTheProtocolsRealPresses) {
  const KeymapCase& c = GetParam();
  char line[64];
  // The cast matches %llx on platforms where std::uint64_t is another type than unsigned long
  // long. Even 16 hex digits make a line of 33 characters, well within the buffer.
  std::snprintf(line, sizeof line, "0x%llx = \"KEY_POWER\"\n",
                static_cast<unsigned long long>(c.Scancode));
  const std::string text =
      std::string("[[protocols]]\nname = \"test\"\nprotocol = \"") + c.Protocol + "\"\n" +
      (*c.Variant != '\0' ? std::string("variant = \"") + c.Variant + "\"\n" : "") +
      "[protocols.scancodes]\n" + line;
  const RemoteFileRead read = ReadRemoteFile(text);
  ASSERT_TRUE(read.Ok()) << read.Error->Text();
  ASSERT_EQ(read.Remote.Buttons.size(), 1U);
  const ImportedSignal imported = ImportedBlock(read.Remote.Buttons[0]);
  ASSERT_TRUE(imported.Block) << imported.Reason;
  const std::optional<ProtocolCode> code = EncodeProtocolCode(c.Decoded, c.Address, c.Command);
  ASSERT_TRUE(code);
  for (const std::optional<RemoteDataBlock>& real : RealPresses(code->Remote, code->Code, 7))
    EXPECT_TRUE(SameSignal(imported.Block, real));
}

// The pairs show how scancodes unpack. necx 0x61D601 has its address bytes swapped, 0xD661,
// because the low byte is sent first, and command 0x01 gains its inverse, 0xFE01. nec-32
// 0x61D6017E simply splits into 0x61D6 and 0x017E. Sony keeps the address above bit 16 and the
// command at the bottom; in the 20-bit form 0x1A0B15 the address is 0x1A with 0x0B moved up five
// bits, 0x17A.
INSTANTIATE_TEST_SUITE_P(
    Protocols, ImportedScancode,
    ::testing::Values(KeymapCase{"nec", "", 0x0408, "NEC", 0x04, 0x08},
                      KeymapCase{"nec", "necx", 0x61D601, "NECext", 0xD661, 0xFE01},
                      KeymapCase{"nec", "nec-32", 0x61D6017E, "NECext", 0x61D6, 0x017E},
                      KeymapCase{"nec", "", 0x61D601, "NECext", 0xD661, 0xFE01},
                      KeymapCase{"rc5", "rc5", 0x0739, "RC5", 0x07, 0x39},
                      KeymapCase{"rc-5", "", 0x1E7B, "RC5X", 0x1E, 0x7B},
                      KeymapCase{"rc6", "rc6_0", 0x0C0D, "RC6", 0x0C, 0x0D},
                      KeymapCase{"sony", "sony12", 0x010015, "SIRC", 0x01, 0x15},
                      KeymapCase{"sony", "sony-15", 0x970015, "SIRC15", 0x97, 0x15},
                      KeymapCase{"sony", "", 0x1A0B15, "SIRC20", 0x1A | 0x0B << 5, 0x15},
                      KeymapCase{"sanyo", "", 0x123456, "NEC42", 0x1234, 0x56}));

// Protocols without a second encoder here (the kernel's decoders check them, tests/kernel): the
// block comes, and a press received with distortions gives it again.
TEST(ImportedKeymap, ProtocolsOfTheKernelGiveBlocksThatDistortedPressesGiveAgain) {
  const struct {
    KernelProtocol Protocol;
    std::uint64_t Scancode;
    const char* Summary;
  } cases[] = {
      {KernelProtocol::kRc5x20, 0x1E7B2A, "RC-5X"},
      {KernelProtocol::kRc5Sz, 0x28C5, "RC-5"},
      {KernelProtocol::kRc6Mode6a20, 0x1A2B3, "mode 6"},
      {KernelProtocol::kRc6Mode6a24, 0x12A2B3, "mode 6"},
      {KernelProtocol::kRc6Mode6a32, 0x81A2B3C4, "mode 6"},
      {KernelProtocol::kRc6Mce, 0x800F040C, "mode 6"},
      {KernelProtocol::kJvc, 0x0312, ""},
      {KernelProtocol::kSharp, 0x0112, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(KernelProtocolName(c.Protocol));
    ImportedButton button;
    // Only the durations are filled in, so the block comes from the timing alone and no keymap
    // reader takes part.
    button.Durations = EncodeKernelScancode(c.Protocol, c.Scancode).Durations;
    const ImportedSignal imported = ImportedBlock(button);
    ASSERT_TRUE(imported.Block) << imported.Reason;
    // Four seeds give four differently distorted receptions of the same durations, and all of them
    // must lead back to the block made from the undistorted ones.
    for (std::uint64_t seed = 0; seed < 4; ++seed)
      EXPECT_TRUE(SameSignal(imported.Block, ReceivedBlock(Distorted(button.Durations, seed))));
  }
}

TEST(ImportedKeymap, ReadsTheKernelsKeymaps) {
  const struct {
    const char* File;
    const char* Protocol;
    const char* First;
    const char* FirstCode;
    // Every button gives a block. Dish Network's timing (440 µs pulses, spaces of 1645 and
    // 2780 µs behind a 525 µs leader) lies too near a grid of one unit for most of its codes
    // to be read with confidence: its presses give none, and so do its imported buttons.
    bool Blocks;
  } files[] = {
      {"wobo_i5.toml", "nec", "KEY_POWER", "scancode 0x01", true},
      {"reddo.toml", "necx", "KEY_EPG", "scancode 0x61d601", true},
      {"pinnacle_pctv_hd.toml", "rc5", "KEY_MUTE", "scancode 0x0700", true},
      {"streamzap.toml", "rc5_sz", "KEY_NUMERIC_0", "scancode 0x28c0", true},
      {"rc6_mce.toml", "rc6_mce", "KEY_NUMERIC_0", "scancode 0x800f0400", true},
      {"dish_network.toml", "pulse_distance", "KEY_SAT", "scancode 0x0400", false},
  };
  // For each keymap the format, the first button and a minimum of buttons are checked before the
  // blocks, so a misread file fails on its structure first.
  for (const auto& f : files) {
    SCOPED_TRACE(f.File);
    const RemoteFileRead read =
        ReadRemoteFile(FileText(std::string(VELMORA_REMOTE_FILES_DATA) + "/keymaps/" + f.File));
    ASSERT_TRUE(read.Ok()) << read.Error->Text();
    EXPECT_EQ(read.Remote.Format, RemoteFileFormat::kKernelKeymap);
    ASSERT_GE(read.Remote.Buttons.size(), 7U);
    EXPECT_EQ(read.Remote.Buttons[0].Name, f.First);
    EXPECT_EQ(read.Remote.Buttons[0].Protocol, f.Protocol);
    EXPECT_EQ(read.Remote.Buttons[0].Code, f.FirstCode);
    std::vector<RemoteDataBlock> blocks;
    for (const ImportedButton& button : read.Remote.Buttons) {
      const ImportedSignal imported = ImportedBlock(button);
      if (!f.Blocks) {
        // A button may go without a block here, but never silently: it must then carry a reason.
        EXPECT_TRUE(imported.Block || !imported.Reason.empty());
        continue;
      }
      ASSERT_TRUE(imported.Block) << button.Name << ": " << imported.Reason;
      EXPECT_TRUE(SameSignal(imported.Block, ReceivedBlock(Distorted(button.Durations, 1))));
      // Every button its own block.
      EXPECT_EQ(std::count(blocks.begin(), blocks.end(), *imported.Block), 0) << button.Name;
      // Collected for the check above, which compares each new block with those of the earlier
      // buttons of the same file; the list starts empty for the next file.
      blocks.push_back(*imported.Block);
    }
  }
}

// One file mixes raw entries, an unknown protocol and scancodes that do not fit their table. It
// must still be read as a whole: what cannot be played stays in the list as a button with a
// reason. The indexes below follow the order in the file, from KEY_POWER at 0 to the two KEY_SLEEP
// entries at 4 and 5.
TEST(ImportedKeymap, RawEntriesAndProtocolsItDoesNotPlay) {
  const RemoteFileRead read = ReadRemoteFile(
      "[[protocols]]\nname = 'learned'\nprotocol = 'raw'\n[[protocols.raw]]\n"
      "keycode = 'KEY_POWER'\nraw = '+9000 -4500 +560 -560 +560 -1690 +560 -40000'\n"
      "[[protocols]]\nprotocol = 'samsung36'\n[protocols.scancodes]\n0x400e00ff = 'KEY_MUTE'\n"
      "[[protocols]]\nprotocol = 'nec'\nvariant = 'nec'\n[protocols.scancodes]\n"
      "0x04eb01 = 'KEY_UP'\n[[protocols]]\nprotocol = 'rc5'\n[protocols.scancodes]\n"
      "0xeb01 = 'KEY_DOWN'\n[[protocols]]\nprotocol = 'rc6'\nvariant = 'rc6_mce'\n"
      "[protocols.scancodes]\n0x800ff40c = 'KEY_SLEEP'\n0x800f740c = 'KEY_SLEEP'\n");
  ASSERT_TRUE(read.Ok()) << read.Error->Text();
  ASSERT_EQ(read.Remote.Buttons.size(), 6U);
  // Keymaps mix the variants of a family: a wider code is of the variant its width tells; one
  // wider than its family sends is not played.
  EXPECT_EQ(read.Remote.Buttons[2].Protocol, "necx");
  EXPECT_TRUE(ImportedBlock(read.Remote.Buttons[2]).Block);
  // In 0xeb01 the upper byte is the address, 235, while RC-5 has five address bits and ends at 31.
  EXPECT_EQ(ImportedBlock(read.Remote.Buttons[3]).Reason,
            "scancode 0xeb01 is wider than rc5 sends");
  // A Media Center code kept with its toggle set is the button's press at the other toggle.
  const ImportedSignal toggled = ImportedBlock(read.Remote.Buttons[4]);
  ASSERT_TRUE(toggled.Block) << toggled.Reason;
  // The two scancodes, 0x800ff40c and 0x800f740c, differ only in the bit 0x8000. Neither side went
  // through a receiver, so the blocks are compared whole, measured bytes included.
  EXPECT_EQ(toggled.Block, ImportedBlock(read.Remote.Buttons[5]).Block);
  // The signs are gone, and the closing space of 40000 is dropped: eight numbers in the entry
  // leave seven durations, which begin and end with a pulse.
  EXPECT_EQ(read.Remote.Buttons[0].Durations,
            (std::vector<std::uint32_t>{9000, 4500, 560, 560, 560, 1690, 560}));
  EXPECT_EQ(read.Remote.Buttons[0].Remote, "learned");
  EXPECT_EQ(read.Remote.Buttons[0].Line, 4U);
  const ImportedSignal unplayed = ImportedBlock(read.Remote.Buttons[1]);
  // The unknown protocol costs only this button its block; the file itself was accepted above.
  EXPECT_FALSE(unplayed.Block);
  EXPECT_EQ(unplayed.Reason, "protocol \"samsung36\" is not one this program can play");
}

// Four entries of known protocols are compared with presses of their codes, and a fifth of an
// unknown protocol must be kept and explained instead of making the file fail.
TEST(ImportedIrSignals, DecodedEntriesGiveTheBlockOfTheirRealPresses) {
  const RemoteFileRead read = ReadRemoteFile(
      "Filetype: IR signals file\nVersion: 1\n#\nname: Power\ntype: parsed\nprotocol: NECext\n"
      "address: 04 F1 00 00\ncommand: 02 FD 00 00\n#\nname: Vol_up\ntype: parsed\n"
      "protocol: SIRC\naddress: 01 00 00 00\ncommand: 12 00 00 00\n#\nname: Mute\n"
      "type: parsed\nprotocol: RC6\naddress: 00 00 00 00\ncommand: 0D 00 00 00\n#\n"
      "name: Ch_next\ntype: parsed\nprotocol: Samsung32\naddress: 07 00 00 00\n"
      "command: 12 00 00 00\n#\nname: Odd\ntype: parsed\nprotocol: Marantz\n"
      "address: 07 00 00 00\ncommand: 12 00 00 00\n");
  ASSERT_TRUE(read.Ok()) << read.Error->Text();
  ASSERT_EQ(read.Remote.Buttons.size(), 5U);
  EXPECT_EQ(read.Remote.Buttons[0].Code, "address 04 F1 00 00 command 02 FD 00 00");
  // The file writes addresses and commands low byte first: 04 F1 00 00 is 0xF104, and 02 FD 00 00
  // is 0xFD02.
  ExpectRealPressesOf(read, {{"Power", "NECext", 0xF104, 0xFD02},
                             {"Vol_up", "SIRC", 0x01, 0x12},
                             {"Mute", "RC6", 0, 0x0D},
                             {"Ch_next", "Samsung32", 0x07, 0x12}});
  // The entry is named "Odd"; the lookup falls back to a match in any letter case.
  EXPECT_EQ(ImportedBlock(ButtonOf(read, "odd")).Reason,
            "protocol \"Marantz\" is not one this program can play");
}

// A real capture's raw entries: each gives the block that learning from the capture gives.
TEST(ImportedIrSignals, RawEntriesGiveTheBlockOfTheCaptureItself) {
  const RemoteFileRead read = ReadRemoteFile(
      FileText(std::string(VELMORA_REAL_CAPTURES_DIR) + "/TVs/Sharp/Sharp_13VT-L100.ir"));
  ASSERT_TRUE(read.Ok()) << read.Error->Text();
  ASSERT_EQ(read.Remote.Buttons.size(), 13U);
  std::size_t blocks = 0;
  for (const ImportedButton& button : read.Remote.Buttons) {
    SCOPED_TRACE(button.Name);
    std::vector<PulseSample> samples = {{PulseKind::kSpace, 1'000'000}};
    // Durations start with a pulse, so even indexes are pulses and odd ones spaces.
    for (std::size_t i = 0; i < button.Durations.size(); ++i)
      samples.push_back({i % 2 == 0 ? PulseKind::kPulse : PulseKind::kSpace, button.Durations[i]});
    samples.push_back({PulseKind::kTimeout, 125'000});
    // This goes through the conversion of a recorded capture's text, not through the live
    // converter that the other tests use.
    const CaptureConversion capture = ConvertCapture(corpus::WriteMode2Text(samples));
    const ImportedSignal imported = ImportedBlock(button);
    if (capture.Blocks.empty()) {
      EXPECT_FALSE(imported.Block);
      continue;
    }
    // Both sides start from the same undistorted durations, so the whole block must agree, without
    // the allowance that SameSignal makes.
    EXPECT_EQ(imported.Block, capture.Blocks.front());
    ++blocks;
  }
  // Of the 13 buttons at most one may go without a block; otherwise agreement on nothing could
  // pass for success.
  EXPECT_GE(blocks, 12U);
}

// Pronto's learned codes written from the protocol's frames at the Pronto's clock.
std::string LearnedPronto(const std::vector<std::vector<std::uint32_t>>& frames,
                          const std::vector<std::uint32_t>& gaps, std::uint16_t frequencyWord) {
  // Pronto counts time in carrier periods of 0.241246 µs times the frequency word. 0x6D is 109, a
  // period of 26.296 µs or about 38029 Hz, and a 9000 µs pulse becomes 342 periods, 0x0156.
  const double period = frequencyWord * 0.241246;
  std::vector<std::vector<unsigned>> sequences;
  for (std::size_t f = 0; f < frames.size(); ++f) {
    std::vector<unsigned> words;
    // The cast cuts off the fraction, so adding 0.5 rounds to the nearest period.
    for (const std::uint32_t d : frames[f])
      words.push_back(static_cast<unsigned>(d / period + 0.5));
    // The gap completes the last pulse into a pair: 67 durations and the gap make 68 words, 34
    // burst pairs. `gaps` needs an entry for every frame.
    words.push_back(static_cast<unsigned>(gaps[f] / period + 0.5));
    sequences.push_back(words);
  }
  char word[8];
  std::string out;
  const auto put = [&](unsigned value) {
    // The buffer holds a space, four digits and the end mark, so a value must not exceed 0xFFFF.
    std::snprintf(word, sizeof word, "%s%04X", out.empty() ? "" : " ", value);
    out += word;
  };
  put(0);
  put(frequencyWord);
  // The header has counts for two sequences only, in burst pairs, so `frames` must hold one or two
  // frames; the second count is 0 when there is just one.
  put(static_cast<unsigned>(sequences[0].size() / 2));
  put(sequences.size() > 1 ? static_cast<unsigned>(sequences[1].size() / 2) : 0);
  for (const auto& sequence : sequences)
    for (const unsigned value : sequence)
      put(value);
  return out;
}

TEST(ImportedPronto, CodesGiveTheBlockOfTheProtocolsRealPresses) {
  const std::optional<ProtocolCode> nec = EncodeProtocolCode("NEC", 0x04, 0x08);
  PressGenerator sender(ReceiverModel{}, 0);
  std::vector<std::uint32_t> gaps;
  // The gaps reported by the sender are not used. The codes below are written with fixed ones, two
  // for the NEC frames, so there may be no more than two frames.
  const auto frames = sender.SentFrames(nec->Remote, nec->Code, 0, 1, gaps);
  const std::optional<ProtocolCode> sony = EncodeProtocolCode("SIRC", 0x01, 0x15);
  const auto sonyFrames = sender.SentFrames(sony->Remote, sony->Code, 0, 0, gaps);
  // The lines vary on purpose: names with and without a colon, a comment and a blank line in
  // front, learned codes next to the short types 5000 and 5001. "Bare" is the code of "Power" with
  // its first word, 0000, cut off and replaced by 0100.
  const std::string text =
      "# Living room\n\nPower: " + LearnedPronto(frames, {42000, 96000}, 0x6D) + "\nVOL+ " +
      LearnedPronto({sonyFrames[0]}, {20000}, 0x67) +
      "\nMute: 5000 0073 0000 0002 0007 0039\n"
      "Menu: 5001 0073 0000 0002 000C 000D\n" +
      "Bare: 0100" + LearnedPronto(frames, {42000, 96000}, 0x6D).substr(4) + "\n";
  const RemoteFileRead read = ReadRemoteFile(text);
  ASSERT_TRUE(read.Ok()) << read.Error->Text();
  EXPECT_EQ(read.Remote.Format, RemoteFileFormat::kPronto);
  ASSERT_EQ(read.Remote.Buttons.size(), 5U);
  EXPECT_EQ(read.Remote.Buttons[0].CarrierHz, 38029U);
  // Unmodulated: the same timing without a carrier, the same block.
  EXPECT_EQ(read.Remote.Buttons[4].CarrierHz, 0U);
  EXPECT_EQ(read.Remote.Buttons[4].Durations, read.Remote.Buttons[0].Durations);
  EXPECT_EQ(ImportedBlock(read.Remote.Buttons[4]).Block,
            ImportedBlock(read.Remote.Buttons[0]).Block);
  EXPECT_EQ(read.Remote.Buttons[1].Name, "VOL+");
  EXPECT_EQ(read.Remote.Buttons[2].Line, 5U);
  ExpectRealPressesOf(read, {{"Power", "NEC", 0x04, 0x08},
                             {"VOL+", "SIRC", 0x01, 0x15},
                             {"Mute", "RC5", 0x07, 0x39},
                             {"Menu", "RC6", 0x0C, 0x0D}});
}

// The buttons' line numbers tell apart names that differ only in case: Power on 5 and POWER on 7
// in the first remote, mute on 15 and power on 17 in the second.
TEST(RemoteFile, FindsAButtonByNameThenAnyCaseAndByRemote) {
  const RemoteFileRead read = ReadRemoteFile(
      "begin remote\n name tv\n flags RAW_CODES\n begin raw_codes\n name Power\n 900 450 900\n"
      " name POWER\n 900 900 900\n end raw_codes\nend remote\n"
      "begin remote\n name vcr\n flags RAW_CODES\n begin raw_codes\n name mute\n 500 450 500\n"
      " name power\n 600 450 600\n end raw_codes\nend remote\n");
  ASSERT_TRUE(read.Ok()) << read.Error->Text();
  EXPECT_EQ(read.Remote.Name, "tv, vcr");
  const auto line = [&](std::string_view name) {
    const ImportedButton* button = read.Remote.Find(name);
    // Lines are counted from 1, so 0 can stand for a button that was not found.
    return button == nullptr ? 0U : button->Line;
  };
  EXPECT_EQ(line("POWER"), 7U);
  EXPECT_EQ(line("power"), 17U);
  EXPECT_EQ(line("Mute"), 15U);
  EXPECT_EQ(line("vcr/POWER"), 17U);
  EXPECT_EQ(line("tv/Power"), 5U);
  // The name is taken as given: a trailing space is not trimmed and finds nothing.
  EXPECT_EQ(line("vcr/Power "), 0U);
  EXPECT_EQ(line("stop"), 0U);
}

struct Broken {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores, and must
  // be unique among the cases.
  const char* Name;
  std::string Text;
  // The complete message, compared character for character; rewording an error in a reader means
  // changing it here as well.
  const char* Error;
};

class BrokenRemoteFile : public ::testing::TestWithParam<Broken> {};

TEST_P(BrokenRemoteFile, IsRefusedNamingTheLineWithNoButtons) {
  const RemoteFileRead read = ReadRemoteFile(GetParam().Text);
  ASSERT_FALSE(read.Ok());
  EXPECT_EQ(read.Error->Text(), GetParam().Error);
  // Some of these texts hold complete buttons before the broken line. They must not survive, or a
  // caller could take half a remote for a whole one.
  EXPECT_TRUE(read.Remote.Buttons.empty());
}

const std::string kLircHead = "begin remote\n name tv\n bits 16\n one 560 1690\n zero 560 560\n";
const std::string kKeymapHead = "[[protocols]]\nname = 'tv'\nprotocol = 'nec'\n";

// A message names the line where the fault becomes certain: a remote left open is reported at the
// last line, and the oversized frame at its "end remote". Where no single line is to blame, as
// with empty text or a keymap without buttons, there is no number. The Pronto count case adds four
// header words and two pairs of two to get the 8 words asked for, against 7 given.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenRemoteFile,
    ::testing::Values(
        Broken{"Empty", "",
               "not a remote file this program reads (lircd.conf, an ir-keytable keymap, an IR "
               "signals file or Pronto hex)"},
        Broken{"Prose", "Dear user,\nthis is no remote.\n",
               "not a remote file this program reads (lircd.conf, an ir-keytable keymap, an IR "
               "signals file or Pronto hex)"},
        Broken{"LircdBadCode",
               kLircHead + " begin codes\n  KEY_POWER 0x10EZ\n end codes\nend remote\n",
               "line 7: the code \"0x10EZ\" of button \"KEY_POWER\" is no number"},
        Broken{"LircdBadTiming", "begin remote\n name tv\n bits 16\n one 560 x\n",
               "line 4: \"x\" of \"one\" is no number"},
        Broken{"LircdOpenRemote", kLircHead + " begin codes\n  KEY_POWER 0x10EF\n end codes\n",
               "line 8: the file ended inside the remote begun at line 1 (no \"end remote\")"},
        Broken{"LircdOpenCodes", kLircHead + " begin codes\n  KEY_POWER 0x10EF\nend remote\n",
               "line 8: \"end remote\" inside a block of codes (no \"end codes\")"},
        Broken{"LircdEndWithoutBegin", "end remote\n",
               "line 1: \"end remote\" without its \"begin remote\""},
        Broken{"LircdRawWord",
               "begin remote\n name tv\n flags RAW_CODES\n begin raw_codes\n"
               "  name KEY_POWER\n  900 45O 900\n end raw_codes\nend remote\n",
               "line 6: \"45O\" in the signal of button \"KEY_POWER\" is no duration"},
        Broken{"LircdRawEmpty",
               "begin remote\n name tv\n begin raw_codes\n  name KEY_POWER\n"
               " end raw_codes\nend remote\n",
               "line 5: button \"KEY_POWER\" (line 4) has no durations"},
        Broken{"LircdRemoteInRawCodes",
               "begin remote\n name tv\n begin raw_codes\n  name A\n  900 450 900\n"
               "begin remote\n name vcr\n begin raw_codes\n  900\n end raw_codes\nend remote\n",
               "line 6: \"begin remote\" inside the remote begun at line 1"},
        Broken{"LircdHugeFrame",
               "begin remote\n name tv\n bits 100000000\n one 560 1690\n"
               " zero 560 560\n begin codes\n  A 1\n end codes\nend remote\n",
               "line 9: remote \"tv\" has more than 256 bits a frame"},
        Broken{"LircdOnlyUnplayable",
               "begin remote\n name tv\n flags RCMM\n bits 12\n"
               " one 100 100\n zero 100 200\n begin codes\n  A 1\n"
               " end codes\nend remote\n",
               "no remote with buttons this program can play (flag rcmm)"},
        Broken{"KeymapBadScancode", kKeymapHead + "[protocols.scancodes]\n0x1g = 'KEY_POWER'\n",
               "line 5: the scancode \"0x1g\" is no number"},
        Broken{"KeymapKeyNotString", kKeymapHead + "[protocols.scancodes]\n0x10 = 7\n",
               "line 5: scancode 0x10 has no key name (a string)"},
        Broken{"KeymapOpenString", kKeymapHead + "[protocols.scancodes]\n0x10 = 'KEY_POWER\n",
               "line 5: the string 'KEY_POWER is not closed"},
        Broken{"KeymapUnknownTable", kKeymapHead + "[protocols.keys]\n",
               "line 4: unknown table [protocols.keys]"},
        Broken{"KeymapNoProtocol", "[[protocols]]\nname = 'tv'\n[protocols.scancodes]\n0x1 = 'A'\n",
               "line 1: the [[protocols]] table names no protocol"},
        Broken{"KeymapNoButtons", kKeymapHead,
               "no scancodes and no raw entries: the keymap names no button"},
        Broken{"KeymapRawWord",
               "[[protocols]]\nprotocol = 'raw'\n[[protocols.raw]]\n"
               "keycode = 'KEY_POWER'\nraw = '+900 -x +900'\n",
               "line 5: \"x\" in the raw signal of KEY_POWER is no duration"},
        Broken{"KeymapLine", kKeymapHead + "variant\n",
               "line 4: \"variant\" is no \"key = value\" line"},
        Broken{"IrSignalsNoType",
               "Filetype: IR signals file\nVersion: 1\nname: Power\n"
               "frequency: 38000\n",
               "line 4: entry \"Power\" (line 3) has no type"},
        Broken{"IrSignalsHeader", "Filetype: IR signals file\nVersion: 3\n",
               "line 2: expected \"Version: 1\""},
        Broken{"ProntoOddCount", "Power: 0000 006D 0002 0000 0157 00AB 0015\n",
               "line 1: the code of Power has 7 words; its counts (2 and 0 burst pairs) ask for 8"},
        Broken{"ProntoBadWord", "# remote\nPower: 0000 006D 0001 0000 0157 00G1\n",
               "line 2: \"00G1\" in the code of Power is not four hex digits"},
        Broken{"ProntoNoFrequency", "Power: 0000 0000 0001 0000 0157 00AB\n",
               "line 1: the frequency word of Power is 0"},
        Broken{"ProntoLaterLine", "Power: 0000 006D 0001 0000 0157 00AB\nthen some words\n",
               "line 2: \"then some words\" is no \"NAME: CODE\" line of Pronto hex"},
        Broken{"ProntoRc5Range", "Mute 5000 0073 0000 0002 0020 0001\n",
               "line 1: system 32 or command 1 of Mute is out of RC-5's range"},
        Broken{"ProntoNec", "Power: 900A 006D 0000 0001 04FB 08F7\n",
               "line 1: the code of Power is of Pronto type 900A (NEC), which this program does "
               "not read; learned codes (0000, 0100), 5000 and 5001 it does"}),
    [](const ::testing::TestParamInfo<Broken>& param) { return param.param.Name; });

}  // namespace
}  // namespace velmora
