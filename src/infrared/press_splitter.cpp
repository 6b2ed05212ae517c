#include "infrared/press_splitter.h"

#include <algorithm>
#include <functional>

#include "infrared/ir_protocol.h"

namespace velmora {
namespace {

// No rule ends a frame at a shorter quiet: the shortest of the named protocols' limits.
constexpr std::uint32_t kShortestFrameEnd = 3'000;
// The longest space inside an RC-5X frame, with room for a receiver's distortions.
constexpr std::uint32_t kRc5xInnerSpace = 7'000;

// A pause this long and twice the frame's bit spaces, ended by a pulse of the frame's own
// leader, parts two frames: a receiver that lengthens pulses by 200 µs shortens an air
// conditioner's 5.2 ms pause between its frames under SoftGap. A code that parts its words by
// such pauses without a leader stays one frame.
constexpr std::uint32_t kLeaderPause = 4'000;
// A leader: at least this long and three times every other pulse of its frame, after bits.
constexpr std::uint32_t kShortestLeader = 2'000;
constexpr std::size_t kLeaderFrameDurations = 2 * 8 + 1;

// Drops beyond this many are counted, not kept: a stream of noise drops press after press for
// as long as it lasts.
constexpr std::size_t kKeptDrops = 64;

std::uint32_t Capped(std::uint64_t micros, std::uint32_t cap) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(micros, cap));
}

}  // namespace

PressSplitter::PressSplitter(const SplitLimits& limits) : limits_(limits) {}

void PressSplitter::Reset() {
  inPress_ = false;
  press_ = IrPress{};
  chooser_ = FrameChooser{};
  ClearFrame();
  durations_ = 0;
  silence_ = 0;
  timeoutInSilence_ = false;
  timeoutLast_ = false;
  tooLong_ = false;
  given_ = false;
}

void PressSplitter::Feed(std::span<const PulseSample> samples, std::vector<IrPress>& done) {
  for (const PulseSample& sample : samples)
    Feed(sample, done);
}

void PressSplitter::Feed(const PulseSample& sample, std::vector<IrPress>& done,
                         std::uint32_t line) {
  switch (sample.Kind) {
    case PulseKind::kPulse:
      // After a time-out the kernel may report the pause as a space; without one (ir-ctl's
      // recordings) how long it lasted is unknown, and the press ended at the time-out.
      if (inPress_ && timeoutLast_)
        EndPress(done);
      timeoutLast_ = false;
      if (!inPress_) {
        const std::uint32_t carrier = press_.CarrierHz;
        Reset();
        inPress_ = true;
        press_.CarrierHz = carrier;
        press_.FirstLine = line;
      }
      if (durations_ + 2 > limits_.MaxPressDurations)
        tooLong_ = true;
      durations_ += frame_.empty() || silence_ == 0 ? 1 : 2;
      if (frame_.empty()) {
        frame_.push_back(sample.Value);
      } else if (silence_ == 0) {
        // Two pulses in a row (some drivers split a long one): one pulse, no longer than a
        // sample can say (a sum that wrapped would read as a short, plausible pulse).
        frame_.back() = Capped(std::uint64_t{frame_.back()} + sample.Value, kMode2ValueMask);
      } else if (!tooLong_) {
        if (LeaderAgain(sample.Value)) {
          EndFrame(silence_, done);
          chooser_.Quiet(silence_);
        } else {
          AddSpace(Capped(silence_, kMode2ValueMask));
        }
        frame_.push_back(sample.Value);
      }
      silence_ = 0;
      timeoutInSilence_ = false;
      return;
    case PulseKind::kSpace:
    case PulseKind::kTimeout:
      if (!inPress_)
        return;
      silence_ += sample.Value;
      timeoutInSilence_ = timeoutInSilence_ || sample.Kind == PulseKind::kTimeout;
      timeoutLast_ = sample.Kind == PulseKind::kTimeout;
      Decide(silence_, timeoutInSilence_, done);
      return;
    case PulseKind::kFrequency:
      press_.CarrierHz = sample.Value;
      return;
    case PulseKind::kOverflow:
      if (!inPress_)
        return;
      if (given_) {
        // The press has been given out: the rest of it is swallowed anyway.
        ClearFrame();
        return;
      }
      Drop(DropReason::kOverflow);
      Reset();
      // What follows the gap is the rest of the same press, not a press of its own: half a
      // frame could read as another button. It is swallowed until the press has ended.
      inPress_ = true;
      given_ = true;
      return;
  }
}

void PressSplitter::Quiet(std::uint32_t micros, std::vector<IrPress>& done) {
  if (inPress_)
    Decide(silence_ + micros, timeoutInSilence_, done);
}

void PressSplitter::Finish(std::vector<IrPress>& done) {
  if (inPress_)
    EndPress(done);
}

std::optional<std::uint32_t> PressSplitter::QuietWanted() const {
  if (!inPress_)
    return std::nullopt;
  std::uint64_t at = limits_.PressGap;
  if (!frame_.empty())
    at = std::min<std::uint64_t>(at, FrameEndQuiet());
  else if (limits_.Live && !given_ && press_.Chosen && !chooser_.MessageComplete())
    at = std::min<std::uint64_t>(at, kMessageGap);
  return at > silence_ ? static_cast<std::uint32_t>(at - silence_) : 0;
}

std::uint32_t PressSplitter::FrameEndQuiet() const {
  std::uint32_t end = limits_.HardGap;
  if (frame_.size() >= 2 * kMinFramePulses - 1) {
    if (const std::optional<DecodedFrame> named = DecodeNamed(frame_))
      end = std::min(end, LongestInnerSpace(named->Protocol));
  }
  if (!upperSpaces_.empty()) {
    const std::uint32_t middle = upperSpaces_.front();
    const std::uint64_t soft = std::max<std::uint64_t>(
        limits_.SoftGap,
        static_cast<std::uint64_t>(std::max(middle, longestShort_)) * limits_.SoftGapFactor);
    end = Capped(std::min<std::uint64_t>(end, soft), end);
  }
  // RC-5X's space after its eighth bit lasts up to 6 units.
  if (end < kRc5xInnerSpace && MayBeRc5xHead(frame_))
    end = kRc5xInnerSpace;
  // XMP's halves are 13.8 ms apart.
  if (end < LongestInnerSpace(IrProtocol::kXmp) && MayBeXmpHead(frame_))
    end = LongestInnerSpace(IrProtocol::kXmp);
  return end;
}

void PressSplitter::Decide(std::uint64_t silence, bool timeout, std::vector<IrPress>& done) {
  if (!frame_.empty() && (timeout || (silence >= kShortestFrameEnd && silence >= FrameEndQuiet())))
    EndFrame(silence, done);
  else if (frame_.empty() && !press_.Frames.empty())
    press_.Frames.back().GapAfter = Capped(silence, limits_.PressGap);
  if (frame_.empty())
    chooser_.Quiet(silence);
  if (silence >= limits_.PressGap)
    EndPress(done);
  else if (limits_.Live && !given_ && press_.Chosen && chooser_.MessageComplete()) {
    press_.Message = chooser_.Message();
    IrPress early = press_;
    done.push_back(std::move(early));
    given_ = true;
  }
}

bool PressSplitter::LeaderAgain(std::uint32_t pulse) const {
  if (frame_.size() < kLeaderFrameDurations || silence_ < kLeaderPause ||
      silence_ < 2 * std::uint64_t{longestShort_})
    return false;
  const std::uint32_t leader = frame_[0];
  if (leader < kShortestLeader || pulse * 4 < leader * 3 || pulse * 4 > leader * 5)
    return false;
  for (std::size_t i = 2; i < frame_.size(); i += 2) {
    if (frame_[i] * 3 > leader)
      return false;
  }
  return true;
}

bool PressSplitter::StartsAnotherPress() const {
  return (chooser_.MessageComplete() || chooser_.OneCode()) && !tooLong_ &&
         ClassifyFrame(frame_) == FrameClass::kNamed && !chooser_.InMessage(frame_);
}

void PressSplitter::EndFrame(std::uint64_t silence, std::vector<IrPress>& done) {
  if (StartsAnotherPress()) {
    std::vector<std::uint32_t> frame = std::move(frame_);
    const std::uint64_t quiet = silence_;
    const bool timeoutInSilence = timeoutInSilence_;
    const bool timeoutLast = timeoutLast_;
    const std::uint32_t carrier = press_.CarrierHz;
    frame_.clear();
    EndPress(done);
    inPress_ = true;
    press_.CarrierHz = carrier;
    durations_ = frame.size();
    frame_ = std::move(frame);
    silence_ = quiet;
    timeoutInSilence_ = timeoutInSilence;
    timeoutLast_ = timeoutLast;
  }
  const std::optional<std::size_t> chosen = chooser_.Add(frame_);
  if (!given_ && !tooLong_)
    press_.Frames.push_back(IrFrame{frame_, Capped(silence, limits_.PressGap)});
  press_.Chosen = chosen;
  press_.Message = chooser_.Message();
  ClearFrame();
}

void PressSplitter::AddSpace(std::uint32_t micros) {
  frame_.push_back(micros);
  // A leader's space is no measure of the bits' spaces: an air conditioner's frame and its
  // inverse 5 ms after it, each behind a leader of 4.4 ms, are two frames.
  if (micros < limits_.SoftGap && frame_.size() > 2)
    longestShort_ = std::max(longestShort_, micros);
  // The median is kept as two heaps, the upper half's least on top, so that judging every
  // long space of a frame costs no more than a look: a frame of thousands of spaces must not
  // be sorted again at each.
  if (upperSpaces_.empty() || micros >= upperSpaces_.front()) {
    upperSpaces_.push_back(micros);
    std::push_heap(upperSpaces_.begin(), upperSpaces_.end(), std::greater<>());
  } else {
    lowerSpaces_.push_back(micros);
    std::push_heap(lowerSpaces_.begin(), lowerSpaces_.end());
  }
  if (upperSpaces_.size() > lowerSpaces_.size() + 1) {
    std::pop_heap(upperSpaces_.begin(), upperSpaces_.end(), std::greater<>());
    lowerSpaces_.push_back(upperSpaces_.back());
    upperSpaces_.pop_back();
    std::push_heap(lowerSpaces_.begin(), lowerSpaces_.end());
  } else if (lowerSpaces_.size() > upperSpaces_.size()) {
    std::pop_heap(lowerSpaces_.begin(), lowerSpaces_.end());
    upperSpaces_.push_back(lowerSpaces_.back());
    lowerSpaces_.pop_back();
    std::push_heap(upperSpaces_.begin(), upperSpaces_.end(), std::greater<>());
  }
}

void PressSplitter::ClearFrame() {
  frame_.clear();
  lowerSpaces_.clear();
  upperSpaces_.clear();
  longestShort_ = 0;
}

void PressSplitter::Drop(DropReason reason) {
  if (dropped_.size() < kKeptDrops)
    dropped_.push_back(DroppedPress{reason, press_.FirstLine});
  ++droppedCount_;
}

void PressSplitter::EndPress(std::vector<IrPress>& done) {
  if (!frame_.empty())
    EndFrame(silence_, done);
  if (!given_) {
    press_.Chosen = chooser_.End();
    press_.Message = chooser_.Message();
    if (tooLong_)
      Drop(DropReason::kTooLong);
    else if (!limits_.Live || press_.Chosen)
      done.push_back(std::move(press_));
  }
  Reset();
}

}  // namespace velmora
