// The packed comparisons against the character definitions: the same booleans and the same
// measured values to the last bit, and the output left alone on the same early exits.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "matching/bit_pattern.h"
#include "matching/compare.h"
#include "matching/packed_pattern.h"

namespace {

constexpr double kUntouched = -12345.0;

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "compare fuzz: %s\n", what);
    std::abort();
  }
}

bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const auto flags = input.ConsumeIntegral<std::uint8_t>();
  // Mostly lengths around the pattern's size, sometimes any int.
  const int maxBits =
      (flags & 1) != 0 ? input.ConsumeIntegral<int>() : input.ConsumeIntegralInRange<int>(-2, 2000);
  const double threshold =
      (flags & 2) != 0 ? input.ConsumeFloatingPoint<double>() : input.ConsumeProbability<double>();

  velmora::RemoteDataBlock stored{};
  velmora::RemoteDataBlock received{};
  const auto storedBytes = input.ConsumeBytes<std::uint8_t>(stored.size());
  std::copy(storedBytes.begin(), storedBytes.end(), stored.begin());
  // Either an unrelated block or a near copy of the stored one, so that both outcomes occur.
  const auto rest = input.ConsumeRemainingBytes<std::uint8_t>();
  if ((flags & 4) != 0) {
    received = stored;
    for (std::size_t i = 0; i + 1 < rest.size(); i += 2) {
      received[rest[i] % received.size()] ^= rest[i + 1];
    }
  } else {
    std::copy_n(rest.begin(), std::min(rest.size(), received.size()), received.begin());
  }

  // A record whose texts were never computed holds the empty pattern.
  const bool storedEmpty = (flags & 8) != 0;
  const std::string storedText =
      storedEmpty ? std::string() : velmora::Bitpattern(stored.data(), stored.size());
  const std::string receivedText = velmora::Bitpattern(received.data(), received.size());
  const velmora::PackedPattern storedPacked =
      storedEmpty ? velmora::PackedPattern::Empty() : velmora::PackedPattern::From(stored);
  const velmora::PackedPattern receivedPacked = velmora::PackedPattern::From(received);

  double ratio = kUntouched;
  double packedRatio = kUntouched;
  const bool bit = velmora::BitCompare(storedText, receivedText, ratio, threshold, maxBits);
  const bool packedBit =
      velmora::PackedBitCompare(storedPacked, receivedPacked, packedRatio, threshold, maxBits);
  Require(bit == packedBit, "bit comparison results differ");
  Require(SameBits(ratio, packedRatio), "bit comparison ratios differ");

  double similarity = kUntouched;
  double packedSimilarity = kUntouched;
  const bool cosine =
      velmora::CosineCompare(storedText, receivedText, similarity, threshold, maxBits);
  const bool packedCosine = velmora::PackedCosineCompare(storedPacked, receivedPacked,
                                                         packedSimilarity, threshold, maxBits);
  Require(cosine == packedCosine, "cosine comparison results differ");
  Require(SameBits(similarity, packedSimilarity), "cosine similarities differ");
  return 0;
}
