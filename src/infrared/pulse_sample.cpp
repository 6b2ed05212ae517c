/*
 * Converts samples to and from 32-bit mode2 words, the kind's enum number forming the top byte.
 */
#include "infrared/pulse_sample.h"

#include <algorithm>

namespace velmora {

std::uint32_t EncodeMode2(PulseSample sample) {
  const std::uint32_t kind = static_cast<std::uint32_t>(sample.Kind) << kMode2KindShift;
  return kind | std::min(sample.Value, kMode2ValueMask);
}

std::optional<PulseSample> DecodeMode2(std::uint32_t word) {
  const std::uint32_t kind = (word & kMode2KindMask) >> kMode2KindShift;
  // Checked before the cast, so a word such as 0x05000000 never becomes an unnamed PulseKind.
  if (kind > static_cast<std::uint32_t>(PulseKind::kOverflow))
    return std::nullopt;
  return PulseSample{static_cast<PulseKind>(kind), word & kMode2ValueMask};
}

}  // namespace velmora
