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

// A later frame of an unknown format on the first frame's lengths: each duration within a
// receiver's scatter of one of them; empty when one lies apart from all.
std::optional<std::vector<std::uint8_t>> OnFirstLengths(const std::vector<std::uint32_t>& durations,
                                                        const PressAnalysis& first) {
  std::vector<std::uint8_t> indices;
  for (std::size_t i = 0; i < durations.size(); ++i) {
    const std::vector<DurationCluster>& clusters =
        i % 2 == 0 ? first.PulseClusters : first.SpaceClusters;
    if (clusters.empty())
      return std::nullopt;
    const std::size_t index = ClusterOf(clusters, durations[i]);
    const DurationCluster& c = clusters[index];
    const std::uint32_t slack = std::max<std::uint32_t>(kMinLengthGap, c.Mean / 8);
    if (durations[i] + slack < c.Low || durations[i] > c.High + slack)
      return std::nullopt;
    indices.push_back(static_cast<std::uint8_t>(index));
  }
  return indices;
}

bool UnknownContent(const std::vector<std::uint32_t>& durations, PressAnalysis& out);

// A later frame in a format of its own: read by a format, or known by its own few lengths.
bool InOwnFormat(const std::vector<std::uint32_t>& durations, HeldFrame& frame) {
  frame.OwnFormat = true;
  frame.Decoded = DecodeFrame(durations);
  if (frame.Decoded)
    return true;
  PressAnalysis own;
  own.PulseClusters = ClusterDurations(PulsesOf(durations));
  own.SpaceClusters = ClusterDurations(SpacesOf(durations));
  if (own.PulseClusters.empty() || own.SpaceClusters.empty() || !UnknownContent(durations, own))
    return false;
  frame.Unit = own.Content.Unit;
  frame.PulseLengths = std::move(own.Content.PulseLengths);
  frame.SpaceLengths = std::move(own.Content.SpaceLengths);
  frame.Indices = std::move(own.Content.Indices);
  return true;
}

// The message's later frames as the block can send them again, when every one can: read by the
// first frame's format in its make-up, or on its lengths, else in a format of its own. Each, sent
// as the block holds it, must be known by the same identity as the frame the remote sent, or a
// press of what is sent would be another signal: else the message stays cut.
void HoldLaterFrames(const IrPress& press, PressAnalysis& out) {
  FrameContent& content = out.Content;
  if (out.Message.size() < 2)
    return;
  std::vector<HeldFrame> held;
  std::vector<std::vector<std::uint8_t>> identities;
  for (std::size_t i = 1; i < out.Message.size(); ++i) {
    const std::size_t index = out.Message[i];
    if (index >= press.Frames.size() || index == 0)
      return;
    const std::vector<std::uint32_t>& durations = press.Frames[index].Durations;
    HeldFrame frame;
    frame.GapBefore = press.Frames[index - 1].GapAfter;
    if (content.Decoded) {
      const DecodedFrame& first = *content.Decoded;
      if (first.Protocol == IrProtocol::kSharp && first.Echoed) {
        const std::optional<DecodedFrame> echo = DecodeSharp(durations);
        if (echo && IsSharpEcho(first, *echo))
          continue;
      }
      frame.Decoded = DecodeFrame(durations);
      // On the first frame's timing: a frame sent again without its leader is; one of other
      // lengths or groups keeps its own.
      if ((!frame.Decoded || frame.Decoded->Protocol != first.Protocol ||
           frame.Decoded->Separators != first.Separators ||
           (frame.Decoded->Leader && !first.Leader) ||
           (frame.Decoded->SecondLeader && !first.SecondLeader) ||
           frame.Decoded->Complementary != first.Complementary) &&
          !InOwnFormat(durations, frame))
        return;
    } else if (auto indices = OnFirstLengths(durations, out)) {
      frame.Indices = std::move(*indices);
    } else if (!InOwnFormat(durations, frame)) {
      return;
    }
    const std::optional<std::vector<std::uint8_t>> identity = LaterFrameIdentity(durations);
    if (!identity)
      return;
    identities.push_back(*identity);
    held.push_back(std::move(frame));
  }
  FrameContent whole = content;
  whole.Held = held;
  whole.WholeMessage = true;
  const std::optional<SnappedFrame> sent = ConvertedFrameOf(MakeConvertedBlock(whole));
  if (!sent || sent->Cut || sent->FrameStarts.size() != held.size() + 1)
    return;
  for (std::size_t f = 0; f < held.size(); ++f) {
    const std::size_t end =
        f + 2 < sent->FrameStarts.size() ? sent->FrameStarts[f + 2] - 1 : sent->Durations.size();
    const std::vector<std::uint32_t> rendered(
        sent->Durations.begin() + static_cast<std::ptrdiff_t>(sent->FrameStarts[f + 1]),
        sent->Durations.begin() + static_cast<std::ptrdiff_t>(end));
    if (LaterFrameIdentity(rendered) != identities[f])
      return;
  }
  content.Held = std::move(held);
  content.WholeMessage = true;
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

std::optional<PressAnalysis> Analyse(const IrPress& press, std::string& refusal, bool settle);

// The block of the frame alone, its later frames left out.
RemoteDataBlock FirstFrameBlock(FrameContent content) {
  content.LaterFrames.clear();
  content.Held.clear();
  content.WholeMessage = false;
  return MakeConvertedBlock(content);
}

// The frame the block sends, as the conversion reads it.
std::optional<PressAnalysis> ReadSent(const RemoteDataBlock& block, std::uint32_t carrier) {
  const std::optional<SnappedFrame> sent = ConvertedFrameOf(block);
  if (!sent)
    return std::nullopt;
  IrPress press;
  press.Frames.push_back(IrFrame{sent->Durations, kMessageGap});
  press.CarrierHz = carrier;
  std::string refusal;
  return Analyse(press, refusal, false);
}

// A block keeps measured lengths, the receiver's bias taken out, in steps of a grid: the frame
// it sends, read again, can measure a step otherwise (a pulse width code's bias is taken from
// other lengths than its nominal frame has), so that the block of what is sent differs in its
// timing from the block learned, and a file written from it would not import as the learned
// signal. The sent frame's own timing is taken until it reads as itself: a length near a grid
// line settles on one side within a step or two. A sent frame read as another signal is left
// as it is: no timing mends that.
void SettleTiming(PressAnalysis& out) {
  FrameContent& content = out.Content;
  // A named protocol's frame is sent at its nominal timing, which the block does not keep.
  if (content.Decoded && IsNamedProtocol(content.Decoded->Protocol))
    return;
  for (int round = 0; round < 3; ++round) {
    const RemoteDataBlock block = FirstFrameBlock(content);
    const std::optional<PressAnalysis> again = ReadSent(block, content.MeasuredCarrier);
    if (!again)
      return;
    const RemoteDataBlock next = FirstFrameBlock(again->Content);
    if (next == block ||
        !std::equal(block.begin(), block.begin() + kFingerprintBytes, next.begin()))
      return;
    const FrameContent& read = again->Content;
    if (content.Decoded && read.Decoded) {
      content.Decoded->Timing = read.Decoded->Timing;
      content.Decoded->Unit = read.Decoded->Unit;
    } else if (!content.Decoded && !read.Decoded) {
      content.Unit = read.Unit;
      content.PulseLengths = read.PulseLengths;
      content.SpaceLengths = read.SpaceLengths;
    } else {
      return;
    }
  }
}

// The analysis, or why there is none (`refusal`, in words a user can act on).
std::optional<PressAnalysis> Analyse(const IrPress& press, std::string& refusal, bool settle) {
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
  if (settle)
    SettleTiming(out);
  HoldLaterFrames(press, out);
  return out;
}

}  // namespace

std::optional<PressAnalysis> AnalysePress(const IrPress& press) {
  std::string refusal;
  return Analyse(press, refusal, true);
}

std::string RefusalOf(const IrPress& press) {
  std::string refusal;
  Analyse(press, refusal, false);
  return refusal;
}

std::optional<RemoteDataBlock> ConvertPress(const IrPress& press) {
  const std::optional<PressAnalysis> analysis = AnalysePress(press);
  if (!analysis)
    return std::nullopt;
  return MakeConvertedBlock(analysis->Content);
}

}  // namespace velmora
