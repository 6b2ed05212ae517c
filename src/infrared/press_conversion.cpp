#include "infrared/press_conversion.h"

#include <algorithm>
#include <cmath>

namespace velmora {
namespace {

// An unknown format's frame has a few lengths of each kind, each a tight group, the groups
// apart from each other by more than a receiver's scatter: this many at most; the empty stretch
// between two neighbouring groups at least this long (µs) and this share of the distance
// between their means; a group no wider than this share of its mean and this much (µs).
// Without them a frame's lengths might fall together into fewer groups and leave too little
// to tell its button from another.
constexpr std::size_t kMaxUnknownLengths = 7;
// Of both kinds together, at most as many as a block keeps beside the unit (converted_block.h):
// a frame of more could not be drawn or sent again.
constexpr std::size_t kMaxBlockLengths = 13;
// A frame of an unknown format is known only by which length each duration has, not by the
// lengths: a short one shares that with too many others (a code sent a level a unit has three
// pulses, and its buttons differ in how long they are). Such a frame must be read by a format.
constexpr std::size_t kMinUnknownPulses = 8;
constexpr std::uint32_t kMinLengthGap = 80;
// Two lengths closer than this a receiver's scatter may put a duration of one in the other's
// group at a later press, which would make it another button's.
constexpr std::uint32_t kMinLengthDistance = 250;
constexpr double kMinRelativeGap = 0.3;
constexpr double kMaxRelativeSpread = 0.5;
constexpr std::uint32_t kMaxSpread = 300;
// Nor does one length reach from a value to more than twice it, beyond a receiver's scatter of
// short ones: durations strewn evenly over such a range (steps too small to part them) are
// lengths of a finer format than the groups can tell, and known as one length they would give
// the frames of many buttons one identity.
constexpr double kMaxLengthRatio = 2;
constexpr std::uint32_t kMaxSpreadOfAnyLength = 300;

std::vector<std::size_t> MessageOf(const IrPress& press) {
  if (press.Chosen && !press.Message.empty())
    return press.Message;
  FrameChooser chooser;
  for (const IrFrame& frame : press.Frames)
    chooser.Add(frame.Durations);
  chooser.End();
  return chooser.Message();
}

bool ClearlyApart(const std::vector<DurationCluster>& clusters) {
  if (clusters.empty() || clusters.size() > kMaxUnknownLengths)
    return false;
  for (std::size_t i = 0; i < clusters.size(); ++i) {
    const DurationCluster& c = clusters[i];
    if (c.High - c.Low > kMaxRelativeSpread * c.Mean + kMaxSpread ||
        (c.High - c.Low > kMaxSpreadOfAnyLength && c.High > kMaxLengthRatio * c.Low))
      return false;
    if (i == 0)
      continue;
    const DurationCluster& below = clusters[i - 1];
    const std::uint32_t gap = c.Low - below.High;
    if (gap < kMinLengthGap || gap < kMinRelativeGap * (c.Mean - below.Mean) ||
        c.Mean - below.Mean < kMinLengthDistance)
      return false;
  }
  return true;
}

// An unknown format's frame by which of its lengths each duration has, the lengths with the
// receiver's bias taken out as far as it shows (the shortest pulse and space taken as sent
// alike long).
// For each duration, pulse and space in turn, the index of its length among the clusters.
std::vector<std::uint8_t> LengthIndices(const std::vector<std::uint32_t>& durations,
                                        const std::vector<DurationCluster>& pulses,
                                        const std::vector<DurationCluster>& spaces) {
  std::vector<std::uint8_t> indices;
  for (std::size_t i = 0; i < durations.size(); ++i)
    indices.push_back(
        static_cast<std::uint8_t>(ClusterOf(i % 2 == 0 ? pulses : spaces, durations[i])));
  return indices;
}

// The identity of one of the message's later frames: its code when a named protocol reads it.
// The first frame has been read with confidence and keeps the press apart from other remotes'
// presses; a later frame only tells the remote's buttons apart. So any other is known by which of
// its lengths each duration has (the generic formats' readings hang on how clearly its lengths
// stand apart, which a receiver's scatter changes from press to press), as long as those fall
// into a few (empty otherwise: it is then left out of the press's identity).
std::optional<std::vector<std::uint8_t>> LaterFrameIdentity(
    const std::vector<std::uint32_t>& durations) {
  FrameContent content;
  content.Decoded = DecodeNamed(durations);
  if (!content.Decoded) {
    const std::vector<DurationCluster> pulses = ClusterDurations(PulsesOf(durations));
    const std::vector<DurationCluster> spaces = ClusterDurations(SpacesOf(durations));
    if (pulses.size() > kMaxUnknownLengths || spaces.size() > kMaxUnknownLengths)
      return std::nullopt;
    content.PulseLengths.resize(pulses.size());
    content.SpaceLengths.resize(spaces.size());
    content.Indices = LengthIndices(durations, pulses, spaces);
  }
  return IdentityOf(content);
}

bool UnknownContent(const std::vector<std::uint32_t>& durations, PressAnalysis& out) {
  if ((durations.size() + 1) / 2 < kMinUnknownPulses || !ClearlyApart(out.PulseClusters) ||
      !(out.SpaceClusters.empty() || ClearlyApart(out.SpaceClusters)) ||
      out.PulseClusters.size() + out.SpaceClusters.size() > kMaxBlockLengths)
    return false;
  const double pulse = out.PulseClusters.front().Mean;
  const double space = out.SpaceClusters.front().Mean;
  const double bias = pulse < 2 * space && space < 2 * pulse ? (pulse - space) / 2 : 0;
  FrameContent& content = out.Content;
  content.Unit = static_cast<std::uint32_t>(
      std::lround((out.PulseClusters.front().Mean + out.SpaceClusters.front().Mean) / 2.0));
  for (const DurationCluster& c : out.PulseClusters)
    content.PulseLengths.push_back(static_cast<std::uint32_t>(std::max(1.0, c.Mean - bias)));
  for (const DurationCluster& c : out.SpaceClusters)
    content.SpaceLengths.push_back(static_cast<std::uint32_t>(std::max(1.0, c.Mean + bias)));
  content.Indices = LengthIndices(durations, out.PulseClusters, out.SpaceClusters);
  return true;
}

}  // namespace

namespace {

// The analysis, or why there is none (`refusal`, in words a user can act on).
std::optional<PressAnalysis> Analyse(const IrPress& press, std::string& refusal) {
  if (press.Frames.empty()) {
    refusal = "the press holds no full frame";
    return std::nullopt;
  }
  const std::vector<std::size_t> message = MessageOf(press);
  if (message.empty() || message.front() >= press.Frames.size()) {
    refusal =
        "every frame is too short to be a button's (a burst of noise or a repeat code): record "
        "the button again, holding it a little longer";
    return std::nullopt;
  }
  const std::size_t used = message.front();
  const std::vector<std::uint32_t>& durations = press.Frames[used].Durations;
  PressAnalysis out;
  out.UsedFrame = used;
  out.Message = message;
  out.PulseClusters = ClusterDurations(PulsesOf(durations));
  out.SpaceClusters = ClusterDurations(SpacesOf(durations));
  out.Content.MeasuredCarrier = press.CarrierHz;
  out.Content.Decoded = DecodeFrame(durations);
  // A frame that a named protocol's leader begins, that has the make-up of a pulse distance or
  // width code, or that lies on a grid of one unit loosely, was refused by its reader for doubt:
  // known only by which length each duration has, it might pass for another button's.
  if (!out.Content.Decoded) {
    const std::string pulses = std::to_string((durations.size() + 1) / 2);
    const std::size_t lengths = out.PulseClusters.size() + out.SpaceClusters.size();
    if (HasNamedLeader(durations))
      refusal =
          "the frame begins as a known protocol does, but its bits are too scattered to read "
          "with confidence: record it again nearer the receiver";
    else if (LooksTwoLengthCoded(durations))
      refusal =
          "the frame is made of a pulse and two spaces (or two pulses and a space) a bit, but "
          "too scattered or too unusual in its make-up to read with confidence";
    else if (LiesOnGridLoosely(durations))
      refusal =
          "the frame's edges lie near a grid of one unit, but too far from it to read with "
          "confidence";
    else if (UnknownContent(durations, out))
      refusal.clear();
    else if ((durations.size() + 1) / 2 < kMinUnknownPulses)
      refusal = "a frame of " + pulses +
                " pulses in no format known here: too short to be told from other buttons'";
    else if (lengths > kMaxBlockLengths && lengths <= 2 * kMaxUnknownLengths)
      refusal = "a frame of " + std::to_string(lengths) +
                " lengths of pulse and space, more than a signal keeps (" +
                std::to_string(kMaxBlockLengths) + ")";
    else
      refusal = "a frame of " + pulses +
                " pulses in no format known here whose lengths do not fall clearly into a few";
    if (!refusal.empty())
      return std::nullopt;
  }
  for (std::size_t i = 1; i < message.size(); ++i) {
    if (message[i] >= press.Frames.size())
      continue;
    if (out.Content.Decoded && out.Content.Decoded->Protocol == IrProtocol::kSharp) {
      const std::optional<DecodedFrame> later = DecodeSharp(press.Frames[message[i]].Durations);
      out.Content.Decoded->Echoed =
          out.Content.Decoded->Echoed || (later && IsSharpEcho(*out.Content.Decoded, *later));
    }
    if (auto identity = LaterFrameIdentity(press.Frames[message[i]].Durations))
      out.Content.LaterFrames.push_back(std::move(*identity));
  }
  return out;
}

}  // namespace

std::optional<PressAnalysis> AnalysePress(const IrPress& press) {
  std::string refusal;
  return Analyse(press, refusal);
}

std::string RefusalOf(const IrPress& press) {
  std::string refusal;
  Analyse(press, refusal);
  return refusal;
}

std::optional<RemoteDataBlock> ConvertPress(const IrPress& press) {
  const std::optional<PressAnalysis> analysis = AnalysePress(press);
  if (!analysis)
    return std::nullopt;
  return MakeConvertedBlock(analysis->Content);
}

}  // namespace velmora
