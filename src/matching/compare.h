#pragma once

#include <string_view>

namespace velmora {

// The comparisons of a stored bit pattern with a received one, on the "0"/"1" texts.
// Each returns true on a match and writes its measured value into the output argument,
// which early exits leave untouched; the caller sets it to 0 before the call.

// Bit comparison: both texts aligned at their first level change, at most `maxBits`
// positions compared; matches when the fraction of equal positions exceeds `threshold`.
bool BitCompare(std::string_view storedBits, std::string_view receivedBits, double& ratio,
                double threshold, int maxBits);

// Cosine comparison: position k against position k, "1" counting 2 and anything else 1,
// over min(L - 1, maxBits) positions; matches when the similarity exceeds `limit`.
bool CosineCompare(std::string_view storedBits, std::string_view receivedBits, double& similarity,
                   double limit, int maxBits);

inline constexpr double kDegreesToRadians = 0.017453292519943295769;
inline constexpr double kRadiansToDegrees = 57.295779513082320877;

// sin(degrees): the `limit` for a threshold angle.
double SafeMatchLimit(double degrees);

// arcsin(similarity) in degrees, the arcsine taken as atan2(x, sqrt((1 + x)(1 - x))).
double SimilarityAngle(double similarity);

// The similarity from the three sums; shared with the packed path so both round alike.
double CosineSimilarity(long long dot, long long storedSquares, long long receivedSquares);

}  // namespace velmora
