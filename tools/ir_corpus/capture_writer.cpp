/*
 * Writes pulse samples as two kinds of text and as raw bytes. Each writer makes one pass over the
 * samples and returns a new string, and the two text forms share the words for sample kinds.
 */
#include "ir_corpus/capture_writer.h"

namespace velmora::corpus {
namespace {

const char* Mode2Word(PulseKind kind) {
  switch (kind) {
    case PulseKind::kPulse:
      return "pulse";
    case PulseKind::kSpace:
      return "space";
    case PulseKind::kTimeout:
      return "timeout";
    case PulseKind::kFrequency:
      return "carrier";
    case PulseKind::kOverflow:
      return "overflow";
  }
  // Reached only by a value outside the listed kinds, which then gets an empty word.
  return "";
}

}  // namespace

std::string WriteMode2Text(const std::vector<PulseSample>& samples) {
  std::string out;
  // Twelve characters fit a line such as "pulse 12345" with its newline; longer lines merely make
  // the string grow.
  out.reserve(samples.size() * 12);
  for (const PulseSample& s : samples) {
    out += Mode2Word(s.Kind);
    out += ' ';
    out += std::to_string(s.Value);
    out += '\n';
  }
  return out;
}

std::string WriteIrCtlText(const std::vector<PulseSample>& samples) {
  std::string out;
  out.reserve(samples.size() * 7);
  int onLine = 0;
  // Does nothing on an empty line, so calling it twice leaves no blank line.
  const auto endLine = [&] {
    if (onLine > 0)
      out += '\n';
    onLine = 0;
  };
  for (const PulseSample& s : samples) {
    if (s.Kind == PulseKind::kPulse || s.Kind == PulseKind::kSpace) {
      if (onLine == 0 && s.Kind == PulseKind::kSpace)
        continue;  // ir-ctl starts every recording with a pulse
      if (onLine > 0)
        out += ' ';
      out += s.Kind == PulseKind::kPulse ? '+' : '-';
      out += std::to_string(s.Value);
      // Breaking after a space lets the next line open with a pulse, which the check above
      // requires.
      if (++onLine == 16 && s.Kind == PulseKind::kSpace)
        endLine();
    } else {
      // The comment needs a line of its own, so a started line is closed first.
      endLine();
      out += std::string("# ") + Mode2Word(s.Kind) + ' ' + std::to_string(s.Value) + '\n';
    }
  }
  endLine();
  return out;
}

std::string WriteMode2Binary(const std::vector<PulseSample>& samples) {
  std::string out;
  out.reserve(samples.size() * 4);
  for (const PulseSample& s : samples) {
    // Shifting fixes the order as low byte first on any host: 0x01000384 becomes 84 03 00 01.
    const std::uint32_t word = EncodeMode2(s);
    for (int i = 0; i < 4; ++i)
      out += static_cast<char>((word >> (8 * i)) & 0xFF);
  }
  return out;
}

}  // namespace velmora::corpus
