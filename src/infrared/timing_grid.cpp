/*
 * Rounds lengths and carriers to a number that fits a byte and stores its Gray code; the reverse
 * functions undo the code and scale back, giving the rounded value.
 */
#include "infrared/timing_grid.h"

#include <algorithm>
#include <cmath>

namespace velmora {
namespace {

constexpr double kGridBase = 16.0;  // µs: step 0
constexpr double kStepsPerOctave = 16.0;

std::uint8_t Gray(std::uint32_t value) {
  return static_cast<std::uint8_t>(value ^ (value >> 1));
}

std::uint32_t FromGray(std::uint8_t code) {
  std::uint32_t value = code;
  // Folding in each further right shift undoes Gray(): code 6 becomes 6 ^ 3 ^ 1 = 4.
  for (std::uint32_t shift = value >> 1; shift != 0; shift >>= 1)
    value ^= shift;
  return value;
}

}  // namespace

std::uint8_t LengthCode(std::uint32_t micros) {
  if (micros == 0)
    return 0;
  const double step = std::round(kStepsPerOctave * std::log2(micros / kGridBase));
  // The lower bound of 1 keeps very short lengths apart from code 0, no length. 560 µs is step 82,
  // read back as 558.
  return Gray(static_cast<std::uint32_t>(std::clamp(step, 1.0, 255.0)));
}

std::uint32_t LengthOfCode(std::uint8_t code) {
  if (code == 0)
    return 0;
  return static_cast<std::uint32_t>(
      std::lround(kGridBase * std::exp2(FromGray(code) / kStepsPerOctave)));
}

std::uint8_t QuarterUnitsCode(std::uint32_t micros, std::uint32_t unit) {
  if (unit == 0)
    return 0;
  const double quarters = std::round(4.0 * micros / unit);
  return Gray(static_cast<std::uint32_t>(std::clamp(quarters, 0.0, 255.0)));
}

std::uint32_t LengthOfQuarterUnits(std::uint8_t code, std::uint32_t unit) {
  // Needs the unit used for encoding; adding 2 rounds to the nearest microsecond.
  return (FromGray(code) * unit + 2) / 4;
}

std::uint8_t CarrierCode(std::uint32_t hertz) {
  return Gray(std::min<std::uint32_t>((hertz + 500) / 1000, 255));
}

std::uint32_t CarrierOfCode(std::uint8_t code) {
  return FromGray(code) * 1000;
}

}  // namespace velmora
