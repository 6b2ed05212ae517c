#pragma once

#include <cstdint>
#include <optional>

namespace velmora {

// One sample of a kernel IR receiver's mode2 stream: a pulse (carrier on) or a space (carrier
// off) with its duration, the measured carrier, the note that the line has gone quiet
// (time-out) or that the receiver lost samples (overflow).
enum class PulseKind : std::uint8_t {
  kSpace = 0,
  kPulse = 1,
  kFrequency = 2,
  kTimeout = 3,
  kOverflow = 4,
};

struct PulseSample {
  PulseKind Kind = PulseKind::kSpace;
  // Microseconds; hertz for kFrequency.
  std::uint32_t Value = 0;
  friend bool operator==(const PulseSample&, const PulseSample&) = default;
};

// The 32-bit form read from and written to /dev/lirc*: the value in the low 24 bits, the kind
// in the top byte.
inline constexpr std::uint32_t kMode2ValueMask = 0x00FFFFFF;
inline constexpr std::uint32_t kMode2KindMask = 0xFF000000;
inline constexpr int kMode2KindShift = 24;
inline constexpr std::uint32_t kMode2Space = 0x00000000;
inline constexpr std::uint32_t kMode2Pulse = 0x01000000;
inline constexpr std::uint32_t kMode2Frequency = 0x02000000;
inline constexpr std::uint32_t kMode2Timeout = 0x03000000;
inline constexpr std::uint32_t kMode2Overflow = 0x04000000;

// The largest value a sample can carry. The kernel reports a space of this length when it does
// not know how long the line was quiet (the first sample after opening the device).
inline constexpr std::uint32_t kUnknownLongSpace = kMode2ValueMask;

// Values above the mask are cut to it.
std::uint32_t EncodeMode2(PulseSample sample);
// Empty when the top byte names no known kind.
std::optional<PulseSample> DecodeMode2(std::uint32_t word);

}  // namespace velmora
