// Frames of formats without a name here, read from their own lengths: pulse distance and pulse
// width codes (a pulse and a space a bit, one of them in two lengths), and codes whose every
// pulse and space is a whole number of one unit. What identifies such a frame is its make-up
// and its bits; its lengths only tell how to send it again.
#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include "infrared/duration_clusters.h"
#include "infrared/edge_grid.h"
#include "infrared/frame_renderers.h"
#include "infrared/ir_protocol.h"

namespace velmora {
namespace {

constexpr double kMaxDeviation = 0.35;
// Two lengths of a bit are at least this far apart: closer ones a receiver's scatter confuses.
constexpr double kMinBitRatio = 1.4;
// A pulse distance code's one length of space told apart: a 0 at most this many pulses long,
// a 1 at least this many.
constexpr double kZeroSpaceRatio = 1.5;
constexpr double kOneSpaceRatio = 2.0;
// How far apart the shortest and longest of one length may lie: a share of it and twice a
// receiver's scatter.
constexpr double kOneLengthSpread = 0.3;
constexpr double kOneLengthScatter = 350;
// Two lengths that only begin to part: values may lie this far (share of the distance) from
// their own.
constexpr double kLooseDeviation = 0.45;
// A leader is this much longer than the frame's other pulses; a separator this much longer
// than the bits' spaces.
constexpr double kLeaderRatio = 1.5;
constexpr double kSeparatorRatio = 1.5;
// A first pulse within this factor of kLeaderRatio, either side, is no clear leader or bit.
constexpr double kLeaderDoubt = 1.15;
// As many separators as a block keeps (converted_block.cpp).
constexpr std::size_t kMaxSeparators = 7;
// A pulse distance or width code has this many bits at least, or half as many behind a leader:
// shorter frames of two lengths are as likely codes sent a level a unit whose bits seldom
// change (their long lengths differ from button to button), which the unit grid reads.
constexpr std::size_t kMinBits = 8;
// A grid finer than this a receiver's scatter blurs: such a frame is read by its lengths.
constexpr double kMinGridUnit = 250;
// A receiver lengthens or shortens pulses by less than this share of a unit; a grid that needs
// more is no reading of the frame. On a fine grid a receiver's bias is a larger share of the
// unit (a lengthening of 200 µs is 0.63 of a biphase code's 320 µs): there up to this much (µs),
// and this share of the unit, is taken; on coarser grids the first share allows as much. Of two
// grids a frame lies on, the best is taken only when its farthest edge lies this many times
// closer to its line than the other's.
constexpr double kMaxGridBias = 0.45;
constexpr double kMaxFineGridBias = 220;
constexpr double kMaxFineGridBiasShare = 0.7;
constexpr double kClearlyBetter = 1.5;
// A lengthening that nearly erases the one-unit spaces: up to this much (µs) and this share of
// the unit.
constexpr double kMaxErasingBias = 300;
constexpr double kMaxErasingBiasShare = 0.95;
// Units tried around the guess, as shares of it.
constexpr double kGridScanFrom = 0.7;
constexpr double kGridScanTo = 1.45;
constexpr double kGridScanStep = 0.05;
// The most units the shortest space of a frame on a grid is taken to last.
constexpr int kMaxShortestUnits = 4;
// Durations of this many units or more are timed apart from the grid when nothing else fits.
constexpr std::uint32_t kOwnTimedUnits = 6;
constexpr double kTimedApartBias = 0.5;
// No receiver shortens pulses by more than this (µs): a grid of twice the unit, its pulses half
// a unit long, would need it.
constexpr double kMaxGridShortening = 250;
// The farthest an edge of a frame that lies on a grid at all may lie from its line.
constexpr double kLooseResidual = 0.42;

// The farthest an edge may lie from its line, as a share of the unit. A code of half-bit levels
// (biphase: every pulse and space one or two units, a leader aside) may lie farther, as the
// kernel's biphase decoders allow half a unit: on a fine grid up to kBiphaseScatter µs, which a
// receiver's scatter of 40 µs reaches on one edge of a long frame of a 320 µs grid.
constexpr double kGridResidual = 0.3;
constexpr double kBiphaseResidual = 0.45;
constexpr double kBiphaseScatter = 150;

double ResidualLimit(const GridFit& fit) {
  // Pulses and spaces each of both lengths: a frame of short pulses between spaces of a unit or
  // two is no biphase code but one that its spaces' lengths tell apart, on a finer grid.
  std::array<std::array<bool, 2>, 2> seen{};
  bool biphase = fit.Units.size() > 4;
  for (std::size_t i = 2; i < fit.Units.size() && biphase; ++i) {
    biphase = fit.Units[i] <= 2;
    if (biphase)
      seen[i % 2][fit.Units[i] - 1] = true;
  }
  if (!biphase || !(seen[0][0] && seen[0][1] && seen[1][0] && seen[1][1]))
    return kGridResidual;
  return std::max(kGridResidual, std::min(kBiphaseResidual, kBiphaseScatter / fit.Unit));
}

// How far a receiver may have lengthened or shortened the pulses of a frame on this grid. Beyond
// the usual limit only a lengthening that leaves the one-unit spaces nearly erased is believed:
// a remote whose own receiver already lengthened its pulses, lengthened again (a hood's spaces
// of 230 µs on a grid of 310 under 85 + 200 µs). A frame whose spaces are all of two units or
// more fits such a grid by chance, at some presses and not at others.
double BiasLimit(const GridFit& fit) {
  const double usual = std::max(kMaxGridBias * fit.Unit,
                                std::min(kMaxFineGridBias, kMaxFineGridBiasShare * fit.Unit));
  bool oneUnitSpace = false;
  for (std::size_t i = 1; i < fit.Units.size(); i += 2)
    oneUnitSpace = oneUnitSpace || fit.Units[i] == 1;
  if (fit.Bias <= 0 || !oneUnitSpace)
    return usual;
  return std::max(usual, std::min(kMaxErasingBias, kMaxErasingBiasShare * fit.Unit));
}

// FitGrid's own scaling of its limit by the number of edges (few edges bend the fit to them).
double EdgesShare(std::size_t edges) {
  return (static_cast<double>(edges) - 3) / static_cast<double>(edges);
}

double Mean(const std::vector<std::uint32_t>& values) {
  if (values.empty())
    return 0;
  return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

// How much longer than the frame's other pulses its first pulse is (0 when it has too few).
double LeaderRatio(std::span<const std::uint32_t> frame) {
  std::vector<std::uint32_t> others =
      PulsesOf(frame.subspan(std::min<std::size_t>(2, frame.size())));
  if (others.size() < 2)
    return 0;
  std::sort(others.begin(), others.end());
  return frame[0] / static_cast<double>(others[others.size() * 9 / 10]);
}

// Whether the first pulse stands out against the frame's other pulses as a leader.
bool HasLeader(std::span<const std::uint32_t> frame) {
  return LeaderRatio(frame) >= kLeaderRatio;
}

// Whether the first pulse lies so near the leader's ratio that a receiver's bias, or a
// transmitter's clean lengths, move it to the other side: a leader of three units before pulses
// of one and two is 1.5 times the long one when sent clean, 1.45 under a lengthening of 200 µs.
// A pulse width code that such a pulse leads is read at one press with a leader and at the next
// without (then of three pulse lengths, which the unit grid reads): it is left to the unit grid.
bool DoubtfulLeader(std::span<const std::uint32_t> frame) {
  const double ratio = LeaderRatio(frame);
  return ratio > kLeaderRatio / kLeaderDoubt && ratio < kLeaderRatio * kLeaderDoubt;
}

// Spaces of one kind with a few much longer ones among them: the length below which the common
// ones lie (UINT32_MAX when there are no longer ones), chosen so that `accept` takes the common
// ones. Up to three separators are peeled off, or up to kMaxSeparators when each parts eight
// bits or more (a word sent six times a few ms apart has five): more of them would be one of
// two lengths of a bit.
template <typename Accept>
std::optional<std::uint32_t> SeparatorThreshold(std::vector<std::uint32_t> spaces,
                                                const Accept& accept) {
  std::sort(spaces.begin(), spaces.end());
  for (std::size_t peeled = 0; peeled <= kMaxSeparators && peeled + kMinBits / 2 <= spaces.size();
       ++peeled) {
    const std::size_t kept = spaces.size() - peeled;
    if (peeled > 3 && peeled * kMinBits > kept)
      break;
    if (peeled > 0 && spaces[kept] < kSeparatorRatio * spaces[kept - 1])
      continue;
    if (accept(std::vector<std::uint32_t>(spaces.begin(),
                                          spaces.begin() + static_cast<std::ptrdiff_t>(kept))))
      return peeled == 0 ? UINT32_MAX : spaces[kept];
  }
  return std::nullopt;
}

// The scatter of a frame's lengths around the length each is read as (pooled standard
// deviation): every pulse and space of the frame tells it, not just the ones the bit is read
// from, so that one far-off value among few does not hide or fake it.
class Scatter {
 public:
  void Add(const std::vector<std::uint32_t>& values, double around) {
    for (std::uint32_t v : values)
      squares_ += (v - around) * (v - around);
    count_ += values.size();
    ++groups_;
  }
  void Add(const std::vector<std::uint32_t>& values, const TwoLengths& lengths) {
    for (std::uint32_t v : values) {
      const double around = v > lengths.Threshold() ? lengths.Long : lengths.Short;
      squares_ += (v - around) * (v - around);
    }
    count_ += values.size();
    groups_ += 2;
  }
  // Whether two lengths `distance` apart stand clear of it: a bit read from them cannot have
  // crossed over by chance.
  bool Clear(double distance) const {
    if (count_ <= groups_)
      return false;
    return distance >= kMinSeparation * std::sqrt(squares_ / static_cast<double>(count_ - groups_));
  }

 private:
  static constexpr double kMinSeparation = 7;
  double squares_ = 0;
  std::size_t count_ = 0;
  std::size_t groups_ = 0;
};

// Whether the bits' two lengths stand clear of the scatter of all the frame's lengths: those of
// one length (`one`, around `oneMean`) and those of two (`two`).
bool ClearOfScatter(const std::vector<std::uint32_t>& one, double oneMean,
                    const std::vector<std::uint32_t>& two, const TwoLengths& lengths) {
  Scatter scatter;
  scatter.Add(one, oneMean);
  scatter.Add(two, lengths);
  return scatter.Clear(lengths.Long - lengths.Short);
}

bool TwoGroups(const std::vector<std::uint32_t>& values) {
  return SplitTwoLengths(values, kMinBitRatio, kMaxDeviation).has_value();
}

// Whether `values` are one length, scattered as a receiver scatters: not merely no two lengths
// that part clearly (a frame of two lengths too scattered to part is not of one length).
bool OneLength(const std::vector<std::uint32_t>& values) {
  if (values.empty() || SplitTwoLengths(values, kMinBitRatio, kLooseDeviation, false))
    return false;
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  return *high - *low <= kOneLengthSpread * Mean(values) + kOneLengthScatter;
}

// The bits of a frame behind a leader whose spaces all have one length (a code of all 0 or all
// 1 bits): a space about as long as the pulses is a 0, one at least twice as long a 1, as in
// every such code; in between the frame is not read. The two lengths returned put every space
// at the one it is.
std::optional<TwoLengths> OneLengthBits(const std::vector<std::uint32_t>& spaces, double pulse) {
  if (spaces.size() < kMinBits / 2 || TwoGroups(spaces))
    return std::nullopt;
  const double space = Mean(spaces);
  for (std::uint32_t s : spaces) {
    if (std::abs(s - space) > kGroupSpread * space + kGroupScatter)
      return std::nullopt;
  }
  if (space <= kZeroSpaceRatio * pulse)
    return TwoLengths{space, space + 2 * pulse};
  if (space >= kOneSpaceRatio * pulse)
    return TwoLengths{std::max(1.0, space - 2 * pulse), space};
  return std::nullopt;
}

// Bias: pulses and the short spaces are taken to be sent alike long, as nearly every remote
// does, so the difference between them is what the receiver added.
std::uint32_t Unbiased(double measured, double bias) {
  return static_cast<std::uint32_t>(std::max(1.0, std::round(measured - bias)));
}

// The unit from the frame's whole length over its length in quarter units (as the block keeps
// its lengths): the whole length carries the scatter of its first and last edges only, where
// the unit from a few pulses and spaces carries theirs, so the unit, and with it the block,
// comes out alike at more presses.
void RefineUnit(std::span<const std::uint32_t> frame, DecodedFrame& out) {
  if (out.Unit == 0)
    return;
  DecodedFrame quarters = out;
  std::uint64_t units = 0;
  for (std::uint32_t& length : quarters.Timing)
    length = static_cast<std::uint32_t>(std::lround(4.0 * length / out.Unit));
  for (std::uint32_t length : RenderGeneric(quarters))
    units += length;
  const double measured = std::accumulate(frame.begin(), frame.end(), 0.0);
  if (units == 0 || RenderGeneric(quarters).size() != frame.size())
    return;
  const double unit = 4.0 * measured / static_cast<double>(units);
  if (unit > out.Unit * 0.8 && unit < out.Unit * 1.25)
    out.Unit = static_cast<std::uint32_t>(std::lround(unit));
}

// Whether every bit of a pulse width code lasts alike, pulse and space together: the space after
// a short pulse as much longer as the pulse is shorter.
bool Complementary(const std::vector<std::uint32_t>& pulses,
                   const std::vector<std::uint32_t>& spaces) {
  if (spaces.size() + 1 != pulses.size() || spaces.size() < kMinBits - 1)
    return false;
  std::vector<std::uint32_t> periods;
  for (std::size_t i = 0; i < spaces.size(); ++i)
    periods.push_back(pulses[i] + spaces[i]);
  return OneLength(periods) && TwoGroups(spaces);
}

// The timing of a complementary pulse width code: both pulses, the bit's period less each.
std::optional<DecodedFrame> ComplementaryTiming(std::span<const std::uint32_t> frame,
                                                const std::vector<std::uint32_t>& pulses,
                                                const std::vector<std::uint32_t>& spaces,
                                                const TwoLengths& lengths, DecodedFrame out) {
  std::vector<std::uint32_t> periods;
  for (std::size_t i = 0; i < spaces.size(); ++i)
    periods.push_back(pulses[i] + spaces[i]);
  const double period = Mean(periods);
  Scatter scatter;
  scatter.Add(periods, period);
  scatter.Add(pulses, lengths);
  if (!scatter.Clear(lengths.Long - lengths.Short))
    return std::nullopt;
  // The bias cannot be told from the lengths (a longer pulse is a shorter space): sent as seen.
  out.Unit = Unbiased(period - lengths.Long, 0);
  out.Timing = {out.Leader ? Unbiased(frame[0], 0) : 0,
                out.Leader ? Unbiased(frame[1], 0) : 0,
                Unbiased(lengths.Short, 0),
                Unbiased(lengths.Long, 0),
                Unbiased(period - lengths.Long, 0),
                0,
                Unbiased(period - lengths.Short, 0)};
  RefineUnit(frame, out);
  out.Summary = std::to_string(out.Bits.size()) + " bits of one length" +
                (out.Leader ? " after a leader" : "");
  return out;
}

}  // namespace

std::optional<DecodedFrame> DecodePulseDistance(std::span<const std::uint32_t> frame) {
  if (frame.size() < kMinBits + 1 || frame.size() % 2 == 0)
    return std::nullopt;
  DecodedFrame out;
  out.Protocol = IrProtocol::kPulseDistance;
  out.Leader = HasLeader(frame);
  // Some remotes send two leaders, one after the other, before the bits.
  out.SecondLeader = out.Leader && frame.size() > 4 && HasLeader(frame.subspan(2));
  const std::size_t head = out.Leader ? (out.SecondLeader ? 4 : 2) : 0;
  if ((frame.size() - head) / 2 < (out.Leader ? kMinBits / 2 : kMinBits))
    return std::nullopt;
  const std::span<const std::uint32_t> data = frame.subspan(head);
  std::vector<std::uint32_t> pulses = PulsesOf(data);
  const std::uint32_t trailer = pulses.back();
  pulses.pop_back();
  const std::vector<std::uint32_t> spaces = SpacesOf(data);
  if (!OneLength(pulses))
    return std::nullopt;
  std::optional<TwoLengths> lengths;
  std::optional<std::uint32_t> separator =
      SeparatorThreshold(spaces, [&](const std::vector<std::uint32_t>& common) {
        lengths = SplitTwoLengths(common, kMinBitRatio, kMaxDeviation);
        return lengths.has_value();
      });
  const bool oneLength = !separator && out.Leader;
  if (oneLength)
    lengths = OneLengthBits(spaces, Mean(pulses));
  if (!lengths)
    return std::nullopt;
  if (!separator)
    separator = UINT32_MAX;
  std::vector<std::uint32_t> bitSpaces;
  std::vector<std::uint32_t> separators;
  for (std::uint32_t s : spaces) {
    if (s >= *separator) {
      out.Separators.push_back(static_cast<std::uint16_t>(bitSpaces.size()));
      separators.push_back(s);
    } else {
      bitSpaces.push_back(s);
    }
  }
  std::optional<std::vector<std::uint8_t>> bits =
      ReadTwoLengths(bitSpaces, *lengths, kMaxDeviation);
  // Spaces of three lengths or more (a code of two bits a symbol) read as two would lose a bit.
  if (!bits || ClusterDurations(bitSpaces).size() > 2)
    return std::nullopt;
  out.Bits = std::move(*bits);
  const double pulse = Mean(pulses);
  if (!ClearOfScatter(pulses, pulse, bitSpaces, *lengths))
    return std::nullopt;
  // With one length of space the other is made up: no bias can be told from it.
  const double bias = oneLength ? 0.0 : (pulse - lengths->Short) / 2;
  out.Unit = Unbiased(pulse, bias);
  out.Timing = {out.Leader ? Unbiased(frame[0], bias) : 0,
                out.Leader ? Unbiased(frame[1], -bias) : 0,
                Unbiased(pulse, bias),
                Unbiased(lengths->Short, -bias),
                Unbiased(lengths->Long, -bias),
                Unbiased(trailer, bias),
                separators.empty() ? 0 : Unbiased(Mean(separators), -bias)};
  if (out.SecondLeader) {
    out.Timing.push_back(Unbiased(frame[2], bias));
    out.Timing.push_back(Unbiased(frame[3], -bias));
  }
  if (oneLength) {
    // The made-up length is none of the frame's.
    (out.Bits.front() != 0 ? out.Timing[3] : out.Timing[4]) = 0;
  }
  RefineUnit(frame, out);
  out.Summary = std::to_string(out.Bits.size()) + " bits" +
                (out.SecondLeader ? " after two leaders"
                 : out.Leader     ? " after a leader"
                                  : "");
  return out;
}

std::optional<DecodedFrame> DecodePulseWidth(std::span<const std::uint32_t> frame) {
  if (frame.size() < kMinBits - 1 || frame.size() % 2 == 0)
    return std::nullopt;
  DecodedFrame out;
  out.Protocol = IrProtocol::kPulseWidth;
  if (DoubtfulLeader(frame))
    return std::nullopt;
  out.Leader = HasLeader(frame);
  if ((frame.size() + 1 - (out.Leader ? 2 : 0)) / 2 < (out.Leader ? kMinBits / 2 : kMinBits))
    return std::nullopt;
  const std::span<const std::uint32_t> data = frame.subspan(out.Leader ? 2 : 0);
  const std::vector<std::uint32_t> pulses = PulsesOf(data);
  const std::vector<std::uint32_t> spaces = SpacesOf(data);
  const std::optional<TwoLengths> lengths = SplitTwoLengths(pulses, kMinBitRatio, kMaxDeviation);
  if (!lengths)
    return std::nullopt;
  std::optional<std::uint32_t> separator = SeparatorThreshold(
      spaces, [](const std::vector<std::uint32_t>& common) { return OneLength(common); });
  if (!separator) {
    if (!Complementary(pulses, spaces))
      return std::nullopt;
    out.Complementary = true;
    separator = UINT32_MAX;
  }
  std::optional<std::vector<std::uint8_t>> bits = ReadTwoLengths(pulses, *lengths, kMaxDeviation);
  if (!bits || ClusterDurations(pulses).size() > 2)
    return std::nullopt;
  out.Bits = std::move(*bits);
  std::vector<std::uint32_t> common;
  std::vector<std::uint32_t> separators;
  for (std::size_t i = 0; i < spaces.size(); ++i) {
    if (spaces[i] >= *separator) {
      out.Separators.push_back(static_cast<std::uint16_t>(i + 1));
      separators.push_back(spaces[i]);
    } else {
      common.push_back(spaces[i]);
    }
  }
  if (out.Complementary)
    return ComplementaryTiming(frame, pulses, spaces, *lengths, std::move(out));
  const double space = Mean(common);
  if (!ClearOfScatter(common, space, pulses, *lengths))
    return std::nullopt;
  // Pulses of one and two units and "separators" of two units of space are a code of half-bit
  // levels (biphase at another unit), which the unit grid reads: read here, its frames would
  // read so at one press and on the grid at the next, as their spaces of two units number up to
  // three or more. A receiver's bias lengthens the pulses and shortens the spaces alike, so the
  // unit is the short pulse and the space together, halved, and each long length one more.
  const double unit = (lengths->Short + space) / 2;
  const auto oneUnitMore = [&](double a, double b) { return std::abs(a - b - unit) < 0.3 * unit; };
  if (oneUnitMore(lengths->Long, lengths->Short) &&
      std::any_of(separators.begin(), separators.end(),
                  [&](std::uint32_t s) { return oneUnitMore(s, space); }))
    return std::nullopt;
  const double bias = (lengths->Short - space) / 2;
  out.Unit = Unbiased(space, -bias);
  out.Timing = {out.Leader ? Unbiased(frame[0], bias) : 0,
                out.Leader ? Unbiased(frame[1], -bias) : 0,
                Unbiased(lengths->Short, bias),
                Unbiased(lengths->Long, bias),
                Unbiased(space, -bias),
                separators.empty() ? 0 : Unbiased(Mean(separators), -bias)};
  RefineUnit(frame, out);
  out.Summary = std::to_string(out.Bits.size()) + " bits" + (out.Leader ? " after a leader" : "");
  return out;
}

std::optional<DecodedFrame> DecodeUnitGrid(std::span<const std::uint32_t> frame) {
  if (frame.size() < 3 || frame.size() % 2 == 0)
    return std::nullopt;
  const std::vector<DurationCluster> pulses = ClusterDurations(PulsesOf(frame));
  const std::vector<DurationCluster> spaces = ClusterDurations(SpacesOf(frame));
  const double pulse = pulses.front().Mean;
  const double space = spaces.front().Mean;
  // The shortest pulse and space are one unit each, or the one of them that is; units around
  // those are tried too, since a frame of few edges may lie on more than one grid: then the best
  // must be clearly better than any other, or the frame is not read.
  std::vector<std::pair<double, double>> guesses = {
      {(pulse + space) / 2, (pulse - space) / 2}, {space, 0}, {pulse, 0}};
  for (double step = kGridScanFrom; step <= kGridScanTo; step += kGridScanStep)
    guesses.emplace_back(guesses.front().first * step, guesses.front().second);
  std::vector<GridFit> fits;
  std::uint32_t ownTimedFrom = 0;
  // A frame whose leaders are timed apart keeps its pulses of one unit well apart from its
  // spaces of three and more: up to half a unit of lengthening leaves them so (a fan's own
  // receiver's 20 µs, and 200 more, on a grid of 490).
  const auto biasLimit = [&](const GridFit& fit) {
    return ownTimedFrom > 0 ? std::max(BiasLimit(fit), kTimedApartBias * fit.Unit) : BiasLimit(fit);
  };
  const auto tryGuesses = [&](const std::vector<std::pair<double, double>>& tried) {
    for (const auto& [unit, bias] : tried) {
      if (unit < kMinGridUnit)
        continue;
      std::optional<GridFit> fit =
          FitGrid(frame, unit, bias, GridLimits{32, kBiphaseResidual, ownTimedFrom});
      if (!fit || fit->Unit < kMinGridUnit ||
          fit->WorstResidual > ResidualLimit(*fit) * EdgesShare(frame.size() + 1) ||
          std::abs(fit->Bias) > biasLimit(*fit) || fit->Bias < -kMaxGridShortening)
        continue;
      if (std::none_of(fits.begin(), fits.end(),
                       [&](const GridFit& other) { return other.Units == fit->Units; }))
        fits.push_back(std::move(*fit));
    }
  };
  tryGuesses(guesses);
  // Else the shortest space may be several units (a code of one-unit pulses and spaces of three
  // and five): a receiver's bias, added to the pulse and taken from the space, cancels in their
  // sum. (Pulses of several units are not tried: a soundbar's code of pulses as long as its
  // shortest space then lay on a grid at some presses and not at others.)
  if (fits.empty()) {
    std::vector<std::pair<double, double>> longer;
    for (int units = 2; units <= kMaxShortestUnits; ++units) {
      const double unit = (pulse + space) / (units + 1);
      longer.emplace_back(unit, pulse - unit);
    }
    tryGuesses(longer);
    // Else a leader may be no whole number of the bits' units (a fan's leader of 9.4 units
    // before bits of 4 and 6): off the grid by its remainder, it spoils the fit as soon as a
    // receiver's bias and scatter add to it. Leaders and other long durations are then timed
    // apart, the edges between them on one grid.
    if (fits.empty() && HasLeader(frame)) {
      ownTimedFrom = kOwnTimedUnits;
      tryGuesses(guesses);
      tryGuesses(longer);
    }
  }
  if (fits.empty())
    return std::nullopt;
  std::sort(fits.begin(), fits.end(),
            [](const GridFit& a, const GridFit& b) { return a.WorstResidual < b.WorstResidual; });
  if (fits.size() > 1 && fits[1].WorstResidual < kClearlyBetter * fits[0].WorstResidual)
    return std::nullopt;
  const GridFit& fit = fits.front();
  DecodedFrame out;
  out.Protocol = IrProtocol::kUnitGrid;
  out.Bits = GridLevels(fit);
  out.Unit = static_cast<std::uint32_t>(std::lround(fit.Unit));
  out.Timing = {out.Unit};
  out.Summary =
      std::to_string(out.Bits.size()) + " units of about " + std::to_string(out.Timing[0]) + " us";
  return out;
}

bool LiesOnGridLoosely(std::span<const std::uint32_t> frame) {
  if (frame.size() < 3 || frame.size() % 2 == 0)
    return false;
  const double pulse = ClusterDurations(PulsesOf(frame)).front().Mean;
  const double space = ClusterDurations(SpacesOf(frame)).front().Mean;
  for (const auto& [unit, bias] : {std::pair{(pulse + space) / 2, (pulse - space) / 2},
                                   std::pair{space, 0.0}, std::pair{pulse, 0.0}}) {
    if (unit >= kMinGridUnit && FitGrid(frame, unit, bias, GridLimits{32, kLooseResidual}))
      return true;
  }
  return false;
}

bool LooksTwoLengthCoded(std::span<const std::uint32_t> frame) {
  if (frame.size() < kMinBits + 1 || frame.size() % 2 == 0)
    return false;
  const std::span<const std::uint32_t> data = frame.subspan(HasLeader(frame) ? 2 : 0);
  std::vector<std::uint32_t> pulses = PulsesOf(data);
  pulses.pop_back();
  const std::size_t pulseLengths = ClusterDurations(pulses).size();
  const std::size_t spaceLengths = ClusterDurations(SpacesOf(data)).size();
  return (pulseLengths == 1 && spaceLengths == 2) || (pulseLengths == 2 && spaceLengths == 1);
}

std::vector<std::uint32_t> RenderGeneric(const DecodedFrame& frame) {
  std::vector<std::uint32_t> out;
  const std::vector<std::uint32_t>& t = frame.Timing;
  const auto separatorsAt = [&](std::size_t k) {
    return static_cast<std::size_t>(
        std::count(frame.Separators.begin(), frame.Separators.end(), k));
  };
  switch (frame.Protocol) {
    case IrProtocol::kPulseDistance:
      if (t.size() < (frame.SecondLeader ? 9U : 7U))
        return {};
      if (frame.Leader) {
        out.push_back(t[0]);
        out.push_back(t[1]);
      }
      if (frame.SecondLeader) {
        out.push_back(t[7]);
        out.push_back(t[8]);
      }
      for (std::size_t k = 0; k <= frame.Bits.size(); ++k) {
        for (std::size_t s = separatorsAt(k); s > 0; --s) {
          out.push_back(t[2]);
          out.push_back(t[6]);
        }
        if (k < frame.Bits.size()) {
          out.push_back(t[2]);
          out.push_back(frame.Bits[k] != 0 ? t[4] : t[3]);
        }
      }
      out.push_back(t[5]);
      break;
    case IrProtocol::kPulseWidth:
      if (t.size() < 6)
        return {};
      if (frame.Leader) {
        out.push_back(t[0]);
        out.push_back(t[1]);
      }
      if (frame.Complementary && t.size() < 7)
        return {};
      for (std::size_t k = 0; k < frame.Bits.size(); ++k) {
        out.push_back(frame.Bits[k] != 0 ? t[3] : t[2]);
        if (k + 1 < frame.Bits.size()) {
          if (frame.Complementary)
            out.push_back(frame.Bits[k] != 0 ? t[4] : t[6]);
          else
            out.push_back(separatorsAt(k + 1) > 0 ? t[5] : t[4]);
        }
      }
      break;
    case IrProtocol::kUnitGrid:
      if (t.empty())
        return {};
      for (std::uint8_t level : frame.Bits)
        AppendLevel(out, level, t[0]);
      if (out.size() % 2 == 0 && !out.empty())
        out.pop_back();
      break;
    default:
      break;
  }
  return out;
}

}  // namespace velmora
