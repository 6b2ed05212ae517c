/*
 * Measures how alike two bit texts are in two independent ways: by the share of equal positions
 * after aligning both at their first level change, and by the cosine between them read position by
 * position as vectors of ones and twos. Both keep integer sums and turn to floating point only at
 * the end, then test strictly, so a value equal to the limit is no match.
 */
#include "matching/compare.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace velmora {
namespace {

// Index of the first character that differs from the first one; size() when none does.
std::size_t FirstLevelChange(std::string_view bits) {
  // Needs a non-empty text, which BitCompare ensures before it calls.
  const std::size_t pos = bits.find_first_not_of(bits.front());
  return pos == std::string_view::npos ? bits.size() : pos;
}

}  // namespace

bool BitCompare(std::string_view storedBits, std::string_view receivedBits, double& ratio,
                double threshold, int maxBits) {
  if (storedBits.empty() || receivedBits.empty()) return false;
  if (storedBits.front() != receivedBits.front()) return false;
  std::size_t i = FirstLevelChange(storedBits);
  std::size_t j = FirstLevelChange(receivedBits);
  long long compared = 0;
  long long equal = 0;
  // For "0011" and "0111" the indexes start at 2 and 1, so two positions are compared, both equal,
  // and the ratio is 1.
  while (compared < maxBits && i < storedBits.size() && j < receivedBits.size()) {
    if (storedBits[i] == receivedBits[j]) ++equal;
    ++compared;
    ++i;
    ++j;
  }
  // Reached with a text that never changes level, or with maxBits of 0 or less.
  if (compared == 0) return false;
  ratio = static_cast<double>(equal) / static_cast<double>(compared);
  return ratio > threshold;
}

double CosineSimilarity(long long dot, long long storedSquares, long long receivedSquares) {
  return static_cast<double>(dot) /
         std::sqrt(static_cast<double>(storedSquares) * static_cast<double>(receivedSquares));
}

bool CosineCompare(std::string_view storedBits, std::string_view receivedBits,
                   double& similarity, double limit, int maxBits) {
  if (storedBits.size() != receivedBits.size()) return false;
  similarity = 0;
  // The cast comes before the subtraction, so empty texts give -1 instead of wrapping around.
  const long long positions =
      std::min(static_cast<long long>(storedBits.size()) - 1, static_cast<long long>(maxBits));
  if (positions <= 0) return false;
  long long dot = 0, storedSquares = 0, receivedSquares = 0;
  for (long long k = 0; k < positions; ++k) {
    const long long a = storedBits[static_cast<std::size_t>(k)] == '1' ? 2 : 1;
    const long long b = receivedBits[static_cast<std::size_t>(k)] == '1' ? 2 : 1;
    dot += a * b;
    storedSquares += a * a;
    receivedSquares += b * b;
  }
  similarity = CosineSimilarity(dot, storedSquares, receivedSquares);
  return similarity > limit;
}

double SafeMatchLimit(double degrees) { return std::sin(degrees * kDegreesToRadians); }

double SimilarityAngle(double similarity) {
  return std::atan2(similarity, std::sqrt((1 + similarity) * (1 - similarity))) *
         kRadiansToDegrees;
}

}  // namespace velmora
