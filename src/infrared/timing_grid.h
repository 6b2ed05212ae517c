#pragma once

#include <cstdint>

namespace velmora {

// Lengths and carriers as a converted block keeps them. A unit is kept on a grid of sixteen
// steps an octave (4.4 %, well within what any receiver accepts), as the Gray code of its step,
// so that a length measured on the two sides of a grid line by two presses of one button costs
// one bit, not a byte: the rest of the block stays alike, and a bit comparison over all 1920
// bits still matches. 0 stands for no length.
std::uint8_t LengthCode(std::uint32_t micros);
std::uint32_t LengthOfCode(std::uint8_t code);

// A length as a whole number of quarter units (at most 255), Gray-coded: a remote's lengths
// are mostly whole numbers of its unit, so that the number is the same at every press; a
// quarter keeps other lengths within an eighth of a unit.
std::uint8_t QuarterUnitsCode(std::uint32_t micros, std::uint32_t unit);
std::uint32_t LengthOfQuarterUnits(std::uint8_t code, std::uint32_t unit);

// A carrier in whole kHz, Gray-coded alike; 0 for none.
std::uint8_t CarrierCode(std::uint32_t hertz);
std::uint32_t CarrierOfCode(std::uint8_t code);

}  // namespace velmora
