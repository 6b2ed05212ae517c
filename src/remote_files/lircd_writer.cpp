// lircd.conf: a remote of lircd's own encoding for each named protocol whose timing lircd
// describes (as lircd users write NEC, Sony, RC-5, RC-6 and AEHA remotes), raw codes for the
// rest. lircd keeps one timing a remote, so the buttons go into one remote for each timing.
#include <cstdio>
#include <map>

#include "infrared/timing_grid.h"
#include "remote_files/export_signal.h"

namespace velmora {
namespace {

// lircd's codes are 64 bits wide.
constexpr std::size_t kMaxCodeBits = 64;

struct LircdGroup {
  // Tells the remote from the others of the file ("NEC", "SIRC12", "raw").
  std::string Tag;
  // The lines of the remote's timing, between its name and its codes; empty for raw codes.
  std::string Timing;
  std::vector<const ExportSignal*> Signals;
};

std::string Line(const char* key, std::uint32_t a) {
  char text[64];
  std::snprintf(text, sizeof text, "  %-16s%u\n", key, a);
  return text;
}

std::string Line(const char* key, std::uint32_t a, std::uint32_t b) {
  char text[64];
  std::snprintf(text, sizeof text, "  %-16s%u %u\n", key, a, b);
  return text;
}

std::string HexLine(const char* key, std::uint64_t value) {
  char text[64];
  std::snprintf(text, sizeof text, "  %-16s0x%llX\n", key, static_cast<unsigned long long>(value));
  return text;
}

std::string Header(std::size_t bits, const char* flags) {
  return Line("bits", static_cast<std::uint32_t>(bits)) + "  flags           " + flags + "\n" +
         Line("eps", 30) + Line("aeps", 100);
}

// The code lircd sends for the frame: its bits as sent, first bit most significant; for RC-5
// after the start bit (lircd's lead pulse); RC-6's bits inverted, as lircd's biphase sends a 1
// as space then pulse.
std::uint64_t CodeOf(const DecodedFrame& frame) {
  const std::size_t from = frame.Protocol == IrProtocol::kRc5 ? 1 : 0;
  std::uint64_t code = 0;
  for (std::size_t i = from; i < frame.Bits.size(); ++i) {
    const bool one = frame.Bits[i] != 0;
    code = (code << 1) | ((frame.Protocol == IrProtocol::kRc6) != one ? 1U : 0U);
  }
  return code;
}

std::size_t CodeBits(const DecodedFrame& frame) {
  return frame.Bits.size() - (frame.Protocol == IrProtocol::kRc5 ? 1 : 0);
}

// The tag and timing of a remote of lircd's encoding for the frame, or none where lircd's
// encodings do not describe it.
std::optional<LircdGroup> EncodedGroup(const DecodedFrame& frame, std::uint32_t carrier) {
  const std::size_t bits = frame.Bits.size();
  if (bits == 0 || CodeBits(frame) > kMaxCodeBits)
    return std::nullopt;
  LircdGroup group;
  switch (frame.Protocol) {
    case IrProtocol::kNec:
      group.Tag = "NEC";
      group.Timing = Header(bits, "SPACE_ENC|CONST_LENGTH") + Line("header", 9000, 4500) +
                     Line("one", 560, 1690) + Line("zero", 560, 560) + Line("ptrail", 560) +
                     Line("repeat", 9000, 2250) + Line("gap", 108000);
      break;
    case IrProtocol::kSony:
      group.Tag = "SIRC" + std::to_string(bits);
      group.Timing = Header(bits, "SPACE_ENC|CONST_LENGTH") + Line("header", 2400, 600) +
                     Line("one", 1200, 600) + Line("zero", 600, 600) + Line("gap", 45000) +
                     Line("min_repeat", 2);
      break;
    case IrProtocol::kRc5:
      if (bits != 14)
        return std::nullopt;
      group.Tag = "RC5";
      group.Timing = Header(13, "RC5|CONST_LENGTH") + Line("one", 889, 889) +
                     Line("zero", 889, 889) + Line("plead", 889) + Line("gap", 113778) +
                     HexLine("toggle_bit_mask", 0x800);
      break;
    case IrProtocol::kRc6: {
      // The trailer bit, fifth of the frame, lasts twice as long.
      const std::uint64_t trailer = std::uint64_t{1} << (bits - 5);
      const bool modeZero = MsbFirst(frame.Bits, 1, 3) == 0;
      group.Tag = bits == 21 ? "RC6" : "RC6_" + std::to_string(bits);
      group.Timing = Header(bits, "RC6|CONST_LENGTH") + Line("header", 2666, 889) +
                     Line("one", 444, 444) + Line("zero", 444, 444) + HexLine("rc6_mask", trailer) +
                     Line("gap", 106667) + HexLine("toggle_bit_mask", modeZero ? trailer : 0);
      break;
    }
    case IrProtocol::kAeha: {
      // Kept to the unit the block holds, so that the remote sends what the row learned.
      const std::uint32_t unit = frame.Timing.empty() ? 425 : frame.Timing[0];
      group.Tag = "AEHA" + std::to_string(bits) + "_" + std::to_string(LengthCode(unit));
      group.Timing = Header(bits, "SPACE_ENC") + Line("header", 8 * unit, 4 * unit) +
                     Line("one", unit, 3 * unit) + Line("zero", unit, unit) + Line("ptrail", unit) +
                     Line("gap", 130000);
      break;
    }
    default:
      return std::nullopt;
  }
  group.Timing += Line("frequency", carrier);
  return group;
}

std::string CodeLine(const ExportSignal& signal) {
  char text[48];
  const std::size_t digits = (CodeBits(*signal.Decoded) + 3) / 4;
  std::snprintf(text, sizeof text, " 0x%0*llX\n", static_cast<int>(digits),
                static_cast<unsigned long long>(CodeOf(*signal.Decoded)));
  return "    " + signal.Name + text;
}

std::string RawCode(const ExportSignal& signal) {
  std::string out = "    name " + signal.Name + "\n";
  for (std::size_t i = 0; i < signal.Durations.size(); ++i) {
    out += (i % 8 == 0 ? "      " : " ") + std::to_string(signal.Durations[i]);
    if (i % 8 == 7 || i + 1 == signal.Durations.size())
      out += '\n';
  }
  return out;
}

}  // namespace

std::string WriteLircdText(std::string_view remoteName, const std::vector<ExportSignal>& signals) {
  std::vector<LircdGroup> groups;
  std::map<std::string, std::size_t> byTag;
  for (const ExportSignal& signal : signals) {
    std::optional<LircdGroup> group;
    if (signal.Decoded)
      group = EncodedGroup(*signal.Decoded, signal.CarrierHz);
    if (!group) {
      // lircd keeps one carrier a remote: raw codes of other carriers go into remotes of
      // their own.
      const std::uint32_t khz = (signal.CarrierHz + 500) / 1000;
      group = LircdGroup{khz == 38 ? "raw" : "raw" + std::to_string(khz) + "kHz",
                         Line("frequency", signal.CarrierHz),
                         {}};
    }
    const auto [at, added] = byTag.emplace(group->Tag, groups.size());
    if (added)
      groups.push_back(std::move(*group));
    groups[at->second].Signals.push_back(&signal);
  }

  std::string out = "# Remote written by Velmora Remote: its learned buttons.\n";
  for (const LircdGroup& group : groups) {
    const bool raw = group.Tag.starts_with("raw");
    out += "\nbegin remote\n  name            " + std::string(remoteName) +
           (groups.size() > 1 ? "_" + group.Tag : std::string()) + "\n";
    if (raw) {
      out += "  flags           RAW_CODES\n" + Line("eps", 30) + Line("aeps", 100) +
             Line("gap", kTrailingGap) + group.Timing + "\n  begin raw_codes\n";
      for (const ExportSignal* signal : group.Signals)
        out += RawCode(*signal);
      out += "  end raw_codes\n";
    } else {
      out += group.Timing + "\n  begin codes\n";
      for (const ExportSignal* signal : group.Signals)
        out += CodeLine(*signal);
      out += "  end codes\n";
    }
    out += "end remote\n";
  }
  return out;
}

}  // namespace velmora
