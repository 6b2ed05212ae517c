#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "infrared/pulse_sample.h"

namespace velmora {

// What a recording of a remote looks like on disk: the text `mode2` prints (`pulse N`,
// `space N`, `timeout N`), the text `ir-ctl -r` prints (`+N -N ...`, `# timeout N`), or the
// 32-bit samples read from /dev/lirc* as they are.
enum class CaptureFormat {
  kMode2Text,
  kIrCtlText,
  kMode2Binary,
};

const char* CaptureFormatName(CaptureFormat format);

// The longest pulse or space a capture may hold: nothing a remote sends lasts that long.
inline constexpr std::uint32_t kLongestCaptureDuration = 16'000'000;

struct CaptureLimits {
  // A recording of many minutes of buttons held down stays far below this; a stream that
  // exceeds it is refused rather than held in memory.
  std::size_t MaxSamples = 2'000'000;
};

// Where and why a capture was refused. The caller puts the file's name in front.
struct CaptureError {
  bool Binary = false;
  // The text line (1-based), or for binary samples the sample's number (1-based); 0 when the
  // whole capture is at fault.
  std::size_t Line = 0;
  std::string Message;
  // "line 12: ...", "sample 3 (byte 8): ..." or the message alone.
  std::string Text() const;
};

struct ParsedCapture {
  CaptureFormat Format = CaptureFormat::kMode2Text;
  std::vector<PulseSample> Samples;
  // The line (text) or sample number (binary) of each sample, for messages about a press.
  std::vector<std::uint32_t> Lines;
};

struct CaptureParse {
  ParsedCapture Capture;
  std::optional<CaptureError> Error;
  bool Ok() const { return !Error.has_value(); }
};

// Reads a capture from its bytes; the format is recognised by the content: bytes that no text
// holds (the kind bytes of binary samples) make it binary, otherwise the first sample line
// tells mode2 from ir-ctl text. CR LF line ends are accepted. An empty capture, or one without
// any pulse, parses without error; the conversion reports that it holds no frame.
CaptureParse ParseCapture(std::string_view bytes, const CaptureLimits& limits = {});

}  // namespace velmora
