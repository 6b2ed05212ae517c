#pragma once

#include <cstdint>

namespace velmora {

// The match settings a fresh settings file starts with. They sit at the bottom of the core,
// beside the comparisons, so that every settings struct above can take its defaults from
// here; AppSettings is where they are read and written.
inline constexpr std::int32_t kDefaultMatchLength = 700;
inline constexpr double kDefaultMatchThreshold = 0.993999963042977;

}  // namespace velmora
