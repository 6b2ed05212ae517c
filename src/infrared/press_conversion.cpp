#include "infrared/press_conversion.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace velmora {

namespace {

std::size_t PulseCount(const IrFrame& frame) {
  return (frame.Durations.size() + 1) / 2;
}

std::uint64_t Length(const IrFrame& frame) {
  return std::accumulate(frame.Durations.begin(), frame.Durations.end(), std::uint64_t{0});
}

// Another sending of the same frame: as many durations, each within a receiver's distortion.
bool Repeats(const IrFrame& a, const IrFrame& b) {
  if (a.Durations.size() != b.Durations.size())
    return false;
  for (std::size_t i = 0; i < a.Durations.size(); ++i) {
    const std::uint32_t x = a.Durations[i];
    const std::uint32_t y = b.Durations[i];
    const std::uint32_t tolerance = std::max<std::uint32_t>(200, std::max(x, y) / 4);
    if ((x > y ? x - y : y - x) > tolerance)
      return false;
  }
  return true;
}

// The unit a frame's lengths are whole numbers of, and the receiver's bias: the shortest
// pulse and the shortest space are one unit each in most formats, the bias lengthening the
// one and shortening the other.
struct UnitAndBias {
  double Unit = 0;
  double Bias = 0;
};

UnitAndBias UnitOf(const std::vector<DurationCluster>& pulses,
                   const std::vector<DurationCluster>& spaces) {
  if (pulses.empty())
    return {};
  if (spaces.empty())
    return {static_cast<double>(pulses[0].Mean), 0};
  return {(pulses[0].Mean + spaces[0].Mean) / 2.0,
          (static_cast<double>(pulses[0].Mean) - spaces[0].Mean) / 2.0};
}

std::uint8_t Units(const DurationCluster& cluster, double bias, const UnitAndBias& unit) {
  const double units = std::round((cluster.Mean - bias) / unit.Unit);
  return static_cast<std::uint8_t>(std::clamp(units, 1.0, 255.0));
}

constexpr std::uint32_t kLeaderFactor = 6;

// An unknown protocol's frame, known by its structure: how many pulse and space lengths it
// has, each length in whole units, and which length each duration has.
void GenericIdentity(const std::vector<std::uint32_t>& durations, PressAnalysis& out) {
  out.Identity = {static_cast<std::uint8_t>(IrProtocol::kUnknown),
                  static_cast<std::uint8_t>(std::min<std::size_t>(out.PulseClusters.size(), 255)),
                  static_cast<std::uint8_t>(std::min<std::size_t>(out.SpaceClusters.size(), 255)),
                  static_cast<std::uint8_t>(durations.size() >> 8),
                  static_cast<std::uint8_t>(durations.size() & 0xFF)};
  // Two buttons may use their lengths in the same order and differ only in a length (one
  // sends runs of 1 and 3 units where the other sends 1 and 2): their units tell them apart.
  // A leader (a first pulse far longer than any other) is left out: its length often lies
  // between whole units, where rounding a single duration would go either way from press to
  // press, and it is the same for every button of a remote.
  std::uint32_t longestOther = 0;
  for (std::size_t i = 2; i < durations.size(); i += 2)
    longestOther = std::max(longestOther, durations[i]);
  const bool leader = durations.size() > 2 && durations[0] > kLeaderFactor * longestOther;
  const UnitAndBias unit = UnitOf(out.PulseClusters, out.SpaceClusters);
  for (std::size_t kind = 0; kind < 2; ++kind) {
    const auto& clusters = kind == 0 ? out.PulseClusters : out.SpaceClusters;
    const std::size_t leaderCluster =
        ClusterOf(clusters, durations[std::min<std::size_t>(kind, durations.size() - 1)]);
    for (std::size_t c = 0; c < clusters.size(); ++c) {
      const bool isLeader = leader && c == leaderCluster && clusters[c].Count == 1;
      out.Identity.push_back(
          isLeader ? 0 : Units(clusters[c], kind == 0 ? unit.Bias : -unit.Bias, unit));
    }
  }
  for (std::size_t i = 0; i < durations.size(); ++i) {
    const auto& clusters = i % 2 == 0 ? out.PulseClusters : out.SpaceClusters;
    const std::size_t index = ClusterOf(clusters, durations[i]);
    out.Identity.push_back(static_cast<std::uint8_t>(std::min<std::size_t>(index, 255)));
    out.Frame.Durations.push_back(clusters[index].Mean);
  }
}

}  // namespace

std::optional<std::size_t> FirstFullFrame(const IrPress& press) {
  std::size_t most = 0;
  std::uint64_t longest = 0;
  for (const IrFrame& frame : press.Frames) {
    most = std::max(most, PulseCount(frame));
    longest = std::max(longest, Length(frame));
  }
  const std::size_t needed = std::max(kMinFramePulses, (most + 1) / 2);
  std::optional<std::size_t> first;
  for (std::size_t i = 0; i < press.Frames.size(); ++i) {
    if (PulseCount(press.Frames[i]) < needed || Length(press.Frames[i]) * 2 < longest)
      continue;
    if (!first)
      first = i;
    for (std::size_t j = i + 1; j < press.Frames.size(); ++j) {
      if (Repeats(press.Frames[i], press.Frames[j]))
        return i;
    }
  }
  return first;
}

std::optional<PressAnalysis> AnalysePress(const IrPress& press) {
  const std::optional<std::size_t> used = FirstFullFrame(press);
  if (!used)
    return std::nullopt;
  const std::vector<std::uint32_t>& durations = press.Frames[*used].Durations;
  PressAnalysis out;
  out.UsedFrame = *used;
  out.PulseClusters = ClusterDurations(PulsesOf(durations));
  out.SpaceClusters = ClusterDurations(SpacesOf(durations));
  out.Decoded = DecodeFrame(durations);

  if (out.Decoded) {
    const DecodedFrame& decoded = *out.Decoded;
    out.Identity = {static_cast<std::uint8_t>(decoded.Protocol),
                    static_cast<std::uint8_t>(decoded.Bits.size() >> 8),
                    static_cast<std::uint8_t>(decoded.Bits.size() & 0xFF)};
    std::vector<std::uint8_t> bits = decoded.Bits;
    for (std::size_t toggle : decoded.Toggles) {
      if (toggle < bits.size())
        bits[toggle] = 0;
    }
    out.Identity.insert(out.Identity.end(), bits.begin(), bits.end());
    out.Frame.Protocol = decoded.Protocol;
    out.Frame.Durations = RenderDecoded(decoded);
  } else {
    GenericIdentity(durations, out);
  }
  out.Frame.CarrierHz = press.CarrierHz != 0 ? press.CarrierHz : NominalCarrier(out.Frame.Protocol);
  return out;
}

std::optional<RemoteDataBlock> ConvertPress(const IrPress& press) {
  const std::optional<PressAnalysis> analysis = AnalysePress(press);
  if (!analysis)
    return std::nullopt;
  return MakeConvertedBlock(analysis->Identity, analysis->Frame);
}

}  // namespace velmora
