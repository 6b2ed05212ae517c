#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace velmora {

// The levels, unit by unit (1 for a pulse), of `data` (pulse first) read on a grid near a
// protocol's `nominal` unit, durations of up to `maxUnits`; empty when its edges do not lie on
// one. For protocols whose every duration is a whole number of a fixed unit and whose make-up
// checks each level besides (RC-5's and RC-6's half bits, iMON's check fields).
std::vector<std::uint8_t> HalfBits(std::span<const std::uint32_t> data, double nominal,
                                   std::uint32_t maxUnits);

}  // namespace velmora
