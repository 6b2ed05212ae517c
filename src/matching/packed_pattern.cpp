/*
 * Does the two comparisons of the text version on 64-bit words, counting bits with XOR, AND and
 * popcount instead of walking characters. From packs a block and stores its first level change and
 * its count of ones, which the comparisons then reuse. These two fields must agree with the words,
 * so code that alters the words has to recompute them.
 */
#include "matching/packed_pattern.h"

#include <algorithm>
#include <bit>

#include "matching/compare.h"

namespace velmora {
namespace {

std::uint64_t Bit(const PackedPattern& p, int pos) {
  return (p.words[static_cast<std::size_t>(pos / 64)] >> (63 - pos % 64)) & 1U;
}

// 64 bits starting at bit position `pos`; bits past the pattern read as zero.
std::uint64_t Window(const PackedPattern& p, int pos) {
  const auto word = static_cast<std::size_t>(pos / 64);
  const int shift = pos % 64;
  // A shift of 0 is handled apart, since shifting a 64-bit word right by 64 is undefined. From
  // position 70 the window takes the last 58 bits of word 1 and the first 6 of word 2.
  if (shift == 0)
    return p.words[word];
  return (p.words[word] << shift) | (p.words[word + 1] >> (64 - shift));
}

// Mask of the first `count` (1..64) bits of a window.
std::uint64_t LeadingMask(int count) {
  // A count of 3 sets the top three bits; 64 is handled apart because that shift would be
  // undefined.
  return count >= 64 ? ~0ULL : ~(~0ULL >> count);
}

// Set bits among the first `count` positions.
int CountOnes(const PackedPattern& p, int count) {
  int ones = 0;
  int pos = 0;
  for (; pos + 64 <= count; pos += 64)
    ones += std::popcount(p.words[static_cast<std::size_t>(pos / 64)]);
  if (pos < count)
    ones += std::popcount(p.words[static_cast<std::size_t>(pos / 64)] & LeadingMask(count - pos));
  return ones;
}

int FindFirstChange(const PackedPattern& p) {
  // When the pattern starts with 1 all bits are inverted, so the first set bit marks the change
  // either way: 1110... becomes 0001..., giving index 3.
  const std::uint64_t flip = Bit(p, 0) ? ~0ULL : 0ULL;
  for (int word = 0; word < static_cast<int>(PackedPattern::kWords); ++word) {
    const std::uint64_t differing = p.words[static_cast<std::size_t>(word)] ^ flip;
    if (differing != 0)
      return word * 64 + std::countl_zero(differing);
  }
  return p.length;
}

}  // namespace

PackedPattern PackedPattern::From(const RemoteDataBlock& data) {
  PackedPattern p;
  for (std::size_t word = 0; word < kWords; ++word) {
    std::uint64_t value = 0;
    // The first byte ends up on top, which puts its highest bit at position 0 on any host.
    for (std::size_t byte = 0; byte < 8; ++byte)
      value = (value << 8) | data[word * 8 + byte];
    p.words[word] = value;
  }
  // Must be set before the next two calls, which read it.
  p.length = static_cast<int>(kBitpatternLength);
  p.FirstChange = FindFirstChange(p);
  p.OnesBeforeLast = CountOnes(p, p.length - 1);
  return p;
}

bool PackedBitCompare(const PackedPattern& stored, const PackedPattern& received, double& ratio,
                      double threshold, int maxBits) {
  if (stored.IsEmpty() || received.IsEmpty())
    return false;
  if (Bit(stored, 0) != Bit(received, 0))
    return false;
  const int i = stored.FirstChange;
  const int j = received.FirstChange;
  // A pattern without a level change has FirstChange equal to its length and leaves nothing to
  // compare; the outer max absorbs a negative maxBits.
  const int compared = std::max(0, std::min({maxBits, stored.length - i, received.length - j}));
  if (compared == 0)
    return false;
  int differing = 0;
  // A comparison of 700 positions takes ten full windows and one masked to 60 bits. Both window
  // starts stay below the pattern's length, so reading the following word stays inside the array.
  for (int done = 0; done < compared; done += 64) {
    const int count = std::min(64, compared - done);
    differing +=
        std::popcount((Window(stored, i + done) ^ Window(received, j + done)) & LeadingMask(count));
  }
  ratio = static_cast<double>(compared - differing) / static_cast<double>(compared);
  return ratio > threshold;
}

bool PackedCosineCompare(const PackedPattern& stored, const PackedPattern& received,
                         double& similarity, double limit, int maxBits) {
  if (stored.length != received.length)
    return false;
  similarity = 0;
  const int positions = std::min(stored.length - 1, std::max(maxBits, -1));
  if (positions <= 0)
    return false;
  // The stored counts cover everything but the last position, so they fit only an uncut
  // comparison; a shorter one counts again.
  const bool full = positions == stored.length - 1;
  const long long x = full ? stored.OnesBeforeLast : CountOnes(stored, positions);
  const long long y = full ? received.OnesBeforeLast : CountOnes(received, positions);
  long long both = 0;
  int pos = 0;
  for (; pos + 64 <= positions; pos += 64) {
    const auto word = static_cast<std::size_t>(pos / 64);
    both += std::popcount(stored.words[word] & received.words[word]);
  }
  if (pos < positions) {
    const auto word = static_cast<std::size_t>(pos / 64);
    both += std::popcount(stored.words[word] & received.words[word] & LeadingMask(positions - pos));
  }
  // Elements are 1 + bit: sum (1+a)(1+b) = m + x + y + both, sum (1+a)^2 = m + 3x.
  const long long m = positions;
  // For 1100 and 1010, m = 4, x = y = 2 and both = 1: the dot product is 9, each sum of squares
  // 10, and the similarity 0.9.
  similarity = CosineSimilarity(m + x + y + both, m + 3 * x, m + 3 * y);
  return similarity > limit;
}

}  // namespace velmora
