#pragma once

#include <array>
#include <cstdint>

#include "matching/remote_data.h"

namespace velmora {

// The bit pattern of a 240-byte block held as 64-bit words, bit position 0 as the most
// significant bit of word 0: the form the receive path compares. An empty pattern (a record
// whose texts have not been computed yet) has length 0 and behaves as the empty text.
struct PackedPattern {
  static constexpr std::size_t kWords = kBitpatternLength / 64;

  // One extra zero word lets a 64-bit window start anywhere without a bounds test.
  std::array<std::uint64_t, kWords + 1> words{};
  int length = 0;
  // Index of the first bit that differs from bit 0, `length` when there is none.
  int FirstChange = 0;
  // Number of set bits among positions 0..kBitpatternLength - 2, for the cosine sums.
  int OnesBeforeLast = 0;

  static PackedPattern From(const RemoteDataBlock& data);
  static PackedPattern Empty() { return PackedPattern{}; }
  bool IsEmpty() const { return length == 0; }
};

// HoldsNoSignal of the block the pattern was packed from, read from the pattern alone (no
// level change, and bit 0 clear), so that a pass over the table touches nothing but the packed
// bits. An empty pattern, not computed yet, counts as holding a signal; its comparisons fail.
inline bool HoldsNoSignal(const PackedPattern& bits) {
  return !bits.IsEmpty() && bits.FirstChange == bits.length && (bits.words[0] >> 63) == 0;
}

// The same results as BitCompare and CosineCompare on the texts of the two patterns:
// the same booleans, the same ratio and similarity to the last bit, the same untouched
// output argument on early exits.
bool PackedBitCompare(const PackedPattern& stored, const PackedPattern& received, double& ratio,
                      double threshold, int maxBits);
bool PackedCosineCompare(const PackedPattern& stored, const PackedPattern& received,
                         double& similarity, double limit, int maxBits);

}  // namespace velmora
