#include "infrared/capture_parser.h"

#include <algorithm>
#include <array>

namespace velmora {
namespace {

// Only this much of the start is examined, which is 1024 binary samples; control characters
// further on do not make a text binary.
constexpr std::size_t kSniffBytes = 4096;

// Control characters other than tab, line feed, carriage return, form feed and escape do not
// occur in text; the kind byte of every binary sample (0 to 4) is one of them.
bool LooksBinary(std::string_view bytes) {
  const std::size_t n = std::min(bytes.size(), kSniffBytes);
  for (std::size_t i = 0; i < n; ++i) {
    // Where char is signed, bytes from 0x80 up would be negative and count as control characters;
    // the cast keeps UTF-8 text from looking binary.
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1B)
      return true;
  }
  return false;
}

// A recording's content as a message shows it: at most kQuotedLength characters, so that a
// token of megabytes gives a line of a few dozen, and whatever is not printable UTF-8 (escape
// sequences, NUL, stray bytes) as \xNN, so that it neither reaches the terminal nor cuts the
// message.
constexpr std::size_t kQuotedLength = 40;

std::size_t Utf8Length(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t length = lead >= 0xF0 && lead <= 0xF4   ? 4
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xC2 && lead <= 0xDF ? 2
                                                            : 0;
  if (length == 0 || at + length > text.size())
    return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80)
      return 0;
  }
  // No C1 control character (U+0080..U+009F) either: some terminals obey them.
  if (length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0)
    return 0;
  return length;
}

std::string Quoted(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "'";
  std::size_t shown = 0;
  std::size_t at = 0;
  for (; at < text.size() && shown < kQuotedLength; ++shown) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
      ++at;
    } else if (const std::size_t length = c >= 0x80 ? Utf8Length(text, at) : 0; length > 0) {
      out.append(text.substr(at, length));
      at += length;
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
      ++at;
    }
  }
  out += at < text.size() ? "'..." : "'";
  return out;
}

CaptureError TextError(std::size_t line, std::string message) {
  return CaptureError{false, line, std::move(message)};
}

class TextParser {
 public:
  TextParser(std::string_view bytes, const CaptureLimits& limits, CaptureParse& out)
      : bytes_(bytes), limits_(limits), out_(out) {}

  void Run() {
    out_.Capture.Samples.reserve(bytes_.size() / 6);
    out_.Capture.Lines.reserve(bytes_.size() / 6);
    // An editor's UTF-8 byte-order mark is no part of the first line.
    std::size_t pos = bytes_.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (pos < bytes_.size() && !out_.Error) {
      ++line_;
      // Lines end in LF, CR LF, or CR alone (old Mac editors).
      std::size_t end = bytes_.find_first_of("\r\n", pos);
      if (end == std::string_view::npos)
        end = bytes_.size();
      ParseLine(bytes_.substr(pos, end - pos));
      pos = end + (bytes_.substr(end).starts_with("\r\n") ? 2 : 1);
    }
    if (!sawSample_)
      out_.Capture.Format = CaptureFormat::kMode2Text;
  }

 private:
  static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\f'; }

  static std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front()))
      text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
      text.remove_suffix(1);
    return text;
  }

  void Fail(std::string message) { out_.Error = TextError(line_, std::move(message)); }

  // The first sample line settles the format. Later lines in the other notation are still read but
  // do not change it: "pulse 900" followed by "+450" stays mode2 text.
  void SetFormat(CaptureFormat format) {
    if (!sawSample_) {
      out_.Capture.Format = format;
      sawSample_ = true;
    }
  }

  // A decimal number filling `text`; false (with the error set) otherwise.
  bool Number(std::string_view text, std::uint64_t& value) {
    if (text.empty()) {
      Fail("a number is missing");
      return false;
    }
    value = 0;
    for (char c : text) {
      if (c < '0' || c > '9') {
        Fail(Quoted(text) + " is no number");
        return false;
      }
      value = value * 10 + static_cast<std::uint64_t>(c - '0');
      if (value > 0xFFFFFFFFULL) {
        Fail(Quoted(text) + " is too large (durations are 1 to 16000000 microseconds)");
        return false;
      }
    }
    return true;
  }

  // Checks a value against the range of its kind, then stores it. Zero is refused for pulses and
  // spaces, and the marker for a space of unknown length is let through whatever the upper limit.
  // Other kinds only have to fit the value bits of a mode2 sample.
  void Add(PulseKind kind, std::uint64_t value) {
    if (kind == PulseKind::kPulse || kind == PulseKind::kSpace) {
      const bool unknownLong = kind == PulseKind::kSpace && value == kUnknownLongSpace;
      if (value == 0 || (value > kLongestCaptureDuration && !unknownLong)) {
        Fail("a duration of " + std::to_string(value) +
             " (durations are 1 to 16000000 microseconds)");
        return;
      }
    } else if (value > kMode2ValueMask) {
      Fail(std::to_string(value) + " is too large");
      return;
    }
    if (out_.Capture.Samples.size() >= limits_.MaxSamples) {
      Fail("more than " + std::to_string(limits_.MaxSamples) +
           " samples: this is no recording of a remote");
      return;
    }
    // Samples and Lines grow together; the conversion looks up both with the same index.
    out_.Capture.Samples.push_back(PulseSample{kind, static_cast<std::uint32_t>(value)});
    out_.Capture.Lines.push_back(static_cast<std::uint32_t>(line_));
  }

  // "# timeout N" and "# carrier N" in comments are samples; other comments are not.
  void Comment(std::string_view text) {
    // The caller passes text that begins with '#', which is dropped here. "# carrier 38000Hz" then
    // gives the word "carrier" and the digits "38000"; the unit behind them is ignored.
    text = Trim(text.substr(1));
    const std::size_t space = text.find_first_of(" \t");
    const std::string_view word = text.substr(0, space);
    const std::string_view rest =
        space == std::string_view::npos ? std::string_view() : Trim(text.substr(space));
    PulseKind kind{};
    if (word == "timeout")
      kind = PulseKind::kTimeout;
    else if (word == "carrier" || word == "frequency")
      kind = PulseKind::kFrequency;
    else if (word == "overflow")
      kind = PulseKind::kOverflow;
    else
      return;
    // ir-ctl writes "# carrier 38000Hz" in some versions.
    std::string_view digits = rest.substr(0, rest.find_first_not_of("0123456789"));
    // A keyword without a number is taken for an ordinary remark. Overflow needs none and is
    // stored with value 0.
    if (digits.empty() && kind != PulseKind::kOverflow)
      return;
    std::uint64_t value = 0;
    if (!digits.empty() && !Number(digits, value))
      return;
    SetFormat(CaptureFormat::kIrCtlText);
    Add(kind, value);
  }

  void IrCtlLine(std::string_view text) {
    SetFormat(CaptureFormat::kIrCtlText);
    while (!text.empty() && !out_.Error) {
      if (text.front() == '#') {
        Comment(text);
        return;
      }
      std::size_t end = 0;
      while (end < text.size() && !IsSpace(text[end]))
        ++end;
      const std::string_view token = text.substr(0, end);
      if (token.front() != '+' && token.front() != '-') {
        Fail(Quoted(token) + " is neither +N (pulse) nor -N (space)");
        return;
      }
      std::uint64_t value = 0;
      if (!Number(token.substr(1), value))
        return;
      Add(token.front() == '+' ? PulseKind::kPulse : PulseKind::kSpace, value);
      text = Trim(text.substr(end));
    }
  }

  // Recognises start-up messages by their beginning. It is asked only after the sample keywords
  // have failed to match, and a line accepted here leaves the format open.
  static bool IsHeader(std::string_view text) {
    static constexpr std::array<std::string_view, 6> kPrefixes = {
        "Using driver",    "Using device", "Trying device", "Running as regular user",
        "Running as root", "Warning: "};
    return std::any_of(kPrefixes.begin(), kPrefixes.end(),
                       [&](std::string_view p) { return text.starts_with(p); });
  }

  void ParseLine(std::string_view text) {
    text = Trim(text);
    if (text.empty())
      return;
    if (text.front() == '#') {
      Comment(text);
      return;
    }
    if (text.front() == '+' || text.front() == '-') {
      IrCtlLine(text);
      return;
    }
    const std::size_t space = text.find_first_of(" \t");
    const std::string_view word = text.substr(0, space);
    const std::string_view rest =
        space == std::string_view::npos ? std::string_view() : Trim(text.substr(space));
    PulseKind kind{};
    if (word == "pulse")
      kind = PulseKind::kPulse;
    else if (word == "space")
      kind = PulseKind::kSpace;
    else if (word == "timeout")
      kind = PulseKind::kTimeout;
    else if (word == "frequency" || word == "carrier")
      kind = PulseKind::kFrequency;
    else if (word == "overflow")
      kind = PulseKind::kOverflow;
    else if (IsHeader(text))
      return;
    else {
      Fail("unknown line " + Quoted(text));
      return;
    }
    SetFormat(CaptureFormat::kMode2Text);
    std::uint64_t value = 0;
    if (kind == PulseKind::kOverflow && rest.empty()) {
      Add(kind, 0);
      return;
    }
    if (Number(rest, value))
      Add(kind, value);
  }

  std::string_view bytes_;
  const CaptureLimits& limits_;
  CaptureParse& out_;
  // Raised before each line is parsed, so messages count from 1.
  std::size_t line_ = 0;
  bool sawSample_ = false;
};

void ParseBinary(std::string_view bytes, const CaptureLimits& limits, CaptureParse& out) {
  out.Capture.Format = CaptureFormat::kMode2Binary;
  const auto fail = [&](std::size_t index, std::string message) {
    out.Error = CaptureError{true, index + 1, std::move(message)};
  };
  const std::size_t count = bytes.size() / 4;
  if (count > limits.MaxSamples) {
    // The index is that of the first sample beyond the limit. The check comes before the reserve,
    // so an oversized stream takes no memory for samples.
    fail(limits.MaxSamples, "more than " + std::to_string(limits.MaxSamples) +
                                " samples: this is no recording of a remote");
    return;
  }
  out.Capture.Samples.reserve(count);
  out.Capture.Lines.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Samples are in the byte order of the machine that read them: little-endian.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + i * 4);
    // The bytes 84 03 00 01 (hexadecimal) give 0x01000384: kind byte 1, and 900 in the lower 24
    // bits.
    const std::uint32_t word =
        static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
        (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    const std::optional<PulseSample> sample = DecodeMode2(word);
    if (!sample) {
      fail(i, "kind byte " + std::to_string(p[3]) + " is none of mode2's: not a mode2 stream");
      return;
    }
    // The upper limit applies to pulses alone; a space may take any value but zero.
    if ((sample->Kind == PulseKind::kPulse || sample->Kind == PulseKind::kSpace) &&
        (sample->Value == 0 ||
         (sample->Value > kLongestCaptureDuration && sample->Kind == PulseKind::kPulse))) {
      fail(i, "a duration of " + std::to_string(sample->Value) +
                  " (durations are 1 to 16000000 microseconds)");
      return;
    }
    out.Capture.Samples.push_back(*sample);
    out.Capture.Lines.push_back(static_cast<std::uint32_t>(i + 1));
  }
  // Looked at last, so a bad sample earlier in the stream is reported first. With 10 bytes, two
  // samples are read and the error names sample 3.
  if (bytes.size() % 4 != 0)
    fail(count, "the stream ends inside a sample: not a mode2 stream");
}

}  // namespace

const char* CaptureFormatName(CaptureFormat format) {
  switch (format) {
    case CaptureFormat::kMode2Text:
      return "mode2 text";
    case CaptureFormat::kIrCtlText:
      return "ir-ctl text";
    case CaptureFormat::kMode2Binary:
      return "mode2 binary";
  }
  return "";
}

std::string CaptureError::Text() const {
  if (Line == 0)
    return Message;
  // Samples are numbered from 1 but bytes from 0, hence the subtraction.
  if (Binary)
    return "sample " + std::to_string(Line) + " (byte " + std::to_string((Line - 1) * 4) +
           "): " + Message;
  return "line " + std::to_string(Line) + ": " + Message;
}

CaptureParse ParseCapture(std::string_view bytes, const CaptureLimits& limits) {
  CaptureParse out;
  if (LooksBinary(bytes))
    ParseBinary(bytes, limits, out);
  else
    TextParser(bytes, limits, out).Run();
  return out;
}

}  // namespace velmora
