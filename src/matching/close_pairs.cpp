#include "matching/close_pairs.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>

#include "matching/compare.h"

namespace velmora {
namespace {

// Patterns per tile: the prepared words of two tiles stay in the cache.
constexpr std::size_t kTile = 64;

std::uint64_t LeadingMask(int count) {
  return count >= 64 ? ~0ULL : ~(~0ULL >> count);
}

// 64 bits from bit position `pos`, those past the pattern's end zero.
std::uint64_t WindowAt(const PackedPattern& p, int pos) {
  if (pos >= p.length)
    return 0;
  const auto word = static_cast<std::size_t>(pos / 64);
  const int shift = pos % 64;
  std::uint64_t value = p.words[word] << shift;
  if (shift != 0)
    value |= p.words[word + 1] >> (64 - shift);
  return value & LeadingMask(p.length - pos);
}

// The pattern as the two comparisons read it, computed once. The bit comparison's words start
// at the first level change; the cosine comparison's are the leading positions it counts.
struct Prepared {
  bool present = false;
  bool firstBit = false;
  int bitLength = 0;  // positions the bit comparison can take from this pattern
  int ones = 0;       // set bits among the cosine comparison's positions
  double length = 0;  // the cosine vector's length, sqrt(m + 3 * ones)
};

// Differing bits of the first `count` positions of two word arrays; stops counting once the
// count reaches `enough`.
int Differing(const std::uint64_t* a, const std::uint64_t* b, int count, int enough) {
  const int full = count / 64;
  int differing = 0;
  for (int k = 0; k < full && differing < enough; ++k)
    differing += std::popcount(a[k] ^ b[k]);
  if (const int rest = count % 64; rest != 0 && differing < enough)
    differing += std::popcount((a[full] ^ b[full]) & LeadingMask(rest));
  return differing;
}

class PreparedPatterns {
 public:
  PreparedPatterns(std::span<const PackedPattern> patterns, const ComparisonSettings& settings,
                   const PairJudge& judge)
      : settings_(settings),
        limit_(SafeMatchLimit(settings.SafeMatchThreshold)),
        maxBits_(std::clamp(settings.MatchLength, 0, static_cast<int>(kBitpatternLength))),
        cosinePositions_(
            std::clamp(settings.MatchLength, 0, static_cast<int>(kBitpatternLength) - 1)),
        bitWords_((maxBits_ + 63) / 64),
        cosineWords_((cosinePositions_ + 63) / 64),
        stride_(static_cast<std::size_t>(bitWords_ + cosineWords_)),
        info_(patterns.size()),
        words_(patterns.size() * stride_) {
    for (std::size_t i = 0; i < patterns.size(); ++i)
      Prepare(i, patterns[i]);
    PrepareCuts(judge);
  }

  std::size_t Count() const { return info_.size(); }
  bool Present(std::size_t i) const { return info_[i].present; }

  // False only for a pair that the judge is sure to find apart: too many of the positions the
  // bit comparison aligns differ for its ratio to pass the loosened threshold, and too many of
  // the cosine comparison's (those in one pattern only) for its similarity to pass the
  // loosened limit. Both counts stop early, so that unrelated signals cost a few words.
  bool MayBeClose(std::size_t a, std::size_t b) const {
    const Prepared& pa = info_[a];
    const Prepared& pb = info_[b];
    const std::uint64_t* wa = words_.data() + a * stride_;
    const std::uint64_t* wb = words_.data() + b * stride_;
    const int compared = std::min(pa.bitLength, pb.bitLength);
    if (pa.firstBit == pb.firstBit && compared > 0) {
      const int allowed = compared - minEqual_[static_cast<std::size_t>(compared)];
      if (Differing(wa, wb, compared, allowed + 1) <= allowed)
        return true;
    }
    if (!cosineCounts_ || cosinePositions_ == 0)
      return false;
    if (cosineCut_ <= 0)
      return true;
    // The dot product m + x + y + both must exceed cut * |a| * |b|, and both = (x + y - h) / 2
    // for the h positions set in one pattern only: h must stay below
    // 3 (x + y) + 2 m - 2 cut |a| |b|. The cut is lowered by far more than the rounding of
    // these products and of the similarity itself, so no close pair is missed.
    const double needed = cosineCut_ * pa.length * pb.length;
    const double below = 3.0 * (pa.ones + pb.ones) + 2.0 * cosinePositions_ - 2 * needed;
    if (below <= 0)
      return false;
    if (below > cosinePositions_)
      return true;
    const int enough = static_cast<int>(std::ceil(below));
    return Differing(wa + bitWords_, wb + bitWords_, cosinePositions_, enough) < below;
  }

  // Exactly ComparePair(patterns[a], patterns[b], settings).
  PairComparison Compare(std::size_t a, std::size_t b) const {
    const Prepared& pa = info_[a];
    const Prepared& pb = info_[b];
    const std::uint64_t* wa = words_.data() + a * stride_;
    const std::uint64_t* wb = words_.data() + b * stride_;
    PairComparison c;
    const int compared = std::min(pa.bitLength, pb.bitLength);
    if (pa.firstBit == pb.firstBit && compared > 0) {
      const int differing = Differing(wa, wb, compared, compared + 1);
      c.BitCompared = true;
      c.Ratio = static_cast<double>(compared - differing) / static_cast<double>(compared);
      c.BitMatch = c.Ratio > settings_.MatchThreshold;
    }
    if (cosinePositions_ > 0) {
      const std::uint64_t* ca = wa + bitWords_;
      const std::uint64_t* cb = wb + bitWords_;
      long long both = 0;
      for (int k = 0; k < cosineWords_; ++k)
        both += std::popcount(ca[k] & cb[k]);
      // Elements are 1 + bit: sum (1+a)(1+b) = m + x + y + both, sum (1+a)^2 = m + 3x.
      const long long m = cosinePositions_;
      const long long x = pa.ones;
      const long long y = pb.ones;
      c.CosineCompared = true;
      c.Similarity = CosineSimilarity(m + x + y + both, m + 3 * x, m + 3 * y);
      c.CosineMatch = c.Similarity > limit_;
    }
    return c;
  }

 private:
  void Prepare(std::size_t index, const PackedPattern& p) {
    if (p.IsEmpty())
      return;
    Prepared& info = info_[index];
    info.present = true;
    info.firstBit = (p.words[0] >> 63) != 0;
    info.bitLength = std::min(maxBits_, p.length - p.FirstChange);
    // No words at all when nothing is compared (a match length of 0 or less).
    std::uint64_t* out = words_.data() + index * stride_;
    for (int k = 0; k < bitWords_; ++k)
      out[k] = WindowAt(p, p.FirstChange + 64 * k);
    for (int k = 0; k < cosineWords_; ++k) {
      const int left = cosinePositions_ - 64 * k;
      out[bitWords_ + k] = p.words[static_cast<std::size_t>(k)] & LeadingMask(left);
      info.ones += std::popcount(out[bitWords_ + k]);
    }
    info.length = std::sqrt(static_cast<double>(cosinePositions_ + 3 * info.ones));
  }

  // What a pair must reach to be worth comparing in full: the lower of the judge's loosened
  // thresholds and the settings' own, so that a matching pair always qualifies.
  void PrepareCuts(const PairJudge& judge) {
    const double bitCut = std::min(judge.NearThreshold(), settings_.MatchThreshold);
    // The fewest equal positions of `compared` whose ratio, computed as the comparison
    // computes it, exceeds the cut; compared + 1 when none does.
    minEqual_.assign(static_cast<std::size_t>(maxBits_) + 1, 0);
    for (int compared = 1; compared <= maxBits_; ++compared) {
      int equal = std::max(0, static_cast<int>(std::clamp(bitCut, 0.0, 1.0) * compared) - 1);
      while (equal <= compared &&
             !(static_cast<double>(equal) / static_cast<double>(compared) > bitCut)) {
        ++equal;
      }
      minEqual_[static_cast<std::size_t>(compared)] = equal;
    }
    cosineCounts_ = judge.SafeMatch();
    constexpr double kRoundingAllowance = 1e-9;
    cosineCut_ = std::min(judge.NearLimit(), limit_) * (1 - kRoundingAllowance);
  }

  ComparisonSettings settings_;
  double limit_;
  int maxBits_;
  int cosinePositions_;
  int bitWords_;
  int cosineWords_;
  std::size_t stride_;
  std::vector<Prepared> info_;
  std::vector<std::uint64_t> words_;
  std::vector<int> minEqual_;
  bool cosineCounts_ = false;
  double cosineCut_ = 0;
};

struct TilePair {
  std::size_t first;
  std::size_t second;
};

}  // namespace

std::vector<ClosePair> FindClosePairs(std::span<const PackedPattern> patterns,
                                      const ComparisonSettings& settings, double marginPercent,
                                      unsigned threads) {
  const PairJudge judge(settings, marginPercent);
  const PreparedPatterns prepared(patterns, settings, judge);
  const std::size_t n = prepared.Count();
  const std::size_t tiles = (n + kTile - 1) / kTile;
  std::vector<TilePair> work;
  work.reserve(tiles * (tiles + 1) / 2);
  for (std::size_t first = 0; first < tiles; ++first) {
    for (std::size_t second = first; second < tiles; ++second)
      work.push_back({first, second});
  }

  std::atomic<std::size_t> next{0};
  auto compareTiles = [&](std::vector<ClosePair>& found) {
    for (std::size_t t; (t = next.fetch_add(1, std::memory_order_relaxed)) < work.size();) {
      const std::size_t iEnd = std::min(n, (work[t].first + 1) * kTile);
      const std::size_t jBegin = work[t].second * kTile;
      const std::size_t jEnd = std::min(n, jBegin + kTile);
      for (std::size_t i = work[t].first * kTile; i < iEnd; ++i) {
        if (!prepared.Present(i))
          continue;
        for (std::size_t j = std::max(jBegin, i + 1); j < jEnd; ++j) {
          if (!prepared.Present(j) || !prepared.MayBeClose(i, j))
            continue;
          const PairComparison c = prepared.Compare(i, j);
          const Closeness verdict = judge.Judge(c);
          if (verdict != Closeness::kApart)
            found.push_back({i, j, c, verdict});
        }
      }
    }
  };

  const unsigned available = threads != 0 ? threads : std::thread::hardware_concurrency();
  const std::size_t workers =
      std::clamp<std::size_t>(available, 1, std::max<std::size_t>(1, work.size()));
  std::vector<std::vector<ClosePair>> found(workers);
  std::exception_ptr failure;
  std::mutex failureMutex;
  {
    std::vector<std::jthread> helpers;
    for (std::size_t w = 1; w < workers; ++w) {
      helpers.emplace_back([&, w] {
        try {
          compareTiles(found[w]);
        } catch (...) {
          const std::lock_guard lock(failureMutex);
          failure = std::current_exception();
          next = work.size();
        }
      });
    }
    compareTiles(found[0]);
  }
  if (failure)
    std::rethrow_exception(failure);

  std::vector<ClosePair> pairs;
  std::size_t total = 0;
  for (const auto& part : found)
    total += part.size();
  pairs.reserve(total);
  for (auto& part : found)
    pairs.insert(pairs.end(), part.begin(), part.end());
  std::sort(pairs.begin(), pairs.end(), [](const ClosePair& a, const ClosePair& b) {
    return a.Earlier != b.Earlier ? a.Earlier < b.Earlier : a.Later < b.Later;
  });
  return pairs;
}

}  // namespace velmora
