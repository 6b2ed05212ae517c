#include "infrared/press_splitter.h"

#include <algorithm>

namespace velmora {

PressSplitter::PressSplitter(const SplitLimits& limits) : limits_(limits) {}

void PressSplitter::Reset() {
  durations_.clear();
  timedOut_.clear();
  silence_ = 0;
  timeoutInSilence_ = false;
  timeoutLast_ = false;
  tooLong_ = false;
  carrier_ = 0;
  firstLine_ = 0;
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
      if (!durations_.empty() && timeoutLast_)
        EndPress(done);
      timeoutLast_ = false;
      if (durations_.empty()) {
        firstLine_ = line;
        durations_.push_back(sample.Value);
        silence_ = 0;
        timeoutInSilence_ = false;
        return;
      }
      if (silence_ == 0) {
        // Two pulses in a row (some drivers split a long one): one pulse.
        durations_.back() += sample.Value;
        return;
      }
      if (durations_.size() + 2 > limits_.MaxPressDurations) {
        tooLong_ = true;
      } else if (!tooLong_) {
        durations_.push_back(
            static_cast<std::uint32_t>(std::min<std::uint64_t>(silence_, kMode2ValueMask)));
        timedOut_.resize(durations_.size());
        timedOut_.back() = timeoutInSilence_;
        durations_.push_back(sample.Value);
      }
      silence_ = 0;
      timeoutInSilence_ = false;
      return;
    case PulseKind::kSpace:
    case PulseKind::kTimeout:
      if (durations_.empty())
        return;
      silence_ += sample.Value;
      timeoutInSilence_ = timeoutInSilence_ || sample.Kind == PulseKind::kTimeout;
      timeoutLast_ = sample.Kind == PulseKind::kTimeout;
      if (silence_ >= limits_.PressGap)
        EndPress(done);
      return;
    case PulseKind::kFrequency:
      carrier_ = sample.Value;
      return;
    case PulseKind::kOverflow:
      if (!durations_.empty())
        dropped_.push_back(DroppedPress{DropReason::kOverflow, firstLine_});
      Reset();
      return;
  }
}

void PressSplitter::Quiet(std::uint32_t micros, std::vector<IrPress>& done) {
  if (!durations_.empty() && silence_ + micros >= limits_.PressGap)
    EndPress(done);
}

void PressSplitter::Finish(std::vector<IrPress>& done) {
  if (!durations_.empty())
    EndPress(done);
}

void PressSplitter::EndPress(std::vector<IrPress>& done) {
  if (tooLong_) {
    dropped_.push_back(DroppedPress{DropReason::kTooLong, firstLine_});
  } else {
    IrPress press;
    press.CarrierHz = carrier_;
    press.FirstLine = firstLine_;
    const auto finalGap =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(silence_, limits_.PressGap));
    press.Frames = CutFrames(durations_, timedOut_, std::max(finalGap, limits_.PressGap), limits_);
    done.push_back(std::move(press));
  }
  Reset();
}

namespace {

// What a space inside the frames of [from, to) is long against: the longer of their median
// space and their longest space under the soft gap.
std::uint32_t ReferenceSpace(std::span<const std::uint32_t> durations, std::size_t from,
                             std::size_t to, std::uint32_t softGap) {
  std::vector<std::uint32_t> spaces;
  std::uint32_t longestShort = 0;
  for (std::size_t i = from + 1; i < to; i += 2) {
    spaces.push_back(durations[i]);
    if (durations[i] < softGap)
      longestShort = std::max(longestShort, durations[i]);
  }
  if (spaces.empty())
    return 0;
  auto middle = spaces.begin() + static_cast<std::ptrdiff_t>(spaces.size() / 2);
  std::nth_element(spaces.begin(), middle, spaces.end());
  return std::max(*middle, longestShort);
}

}  // namespace

std::vector<IrFrame> CutFrames(std::span<const std::uint32_t> durations,
                               const std::vector<bool>& timedOut, std::uint32_t finalGap,
                               const SplitLimits& limits) {
  // First the cuts no frame can span, then within each stretch between them the spaces that
  // stand out against the stretch's own.
  std::vector<std::size_t> hard;
  for (std::size_t i = 1; i < durations.size(); i += 2) {
    const bool timeout = i < timedOut.size() && timedOut[i];
    if (timeout || durations[i] >= limits.HardGap)
      hard.push_back(i);
  }
  std::vector<std::size_t> cuts = hard;
  std::size_t from = 0;
  for (std::size_t h = 0; h <= hard.size(); ++h) {
    const std::size_t to = h < hard.size() ? hard[h] : durations.size();
    const std::uint32_t reference = ReferenceSpace(durations, from, to, limits.SoftGap);
    for (std::size_t i = from + 1; i < to; i += 2) {
      if (durations[i] >= limits.SoftGap &&
          static_cast<std::uint64_t>(durations[i]) >=
              static_cast<std::uint64_t>(reference) * limits.SoftGapFactor)
        cuts.push_back(i);
    }
    from = to + 1;
  }
  std::sort(cuts.begin(), cuts.end());

  std::vector<IrFrame> frames;
  std::size_t start = 0;
  for (std::size_t c = 0; c <= cuts.size(); ++c) {
    const std::size_t end = c < cuts.size() ? cuts[c] : durations.size();
    IrFrame frame;
    frame.Durations.assign(durations.begin() + static_cast<std::ptrdiff_t>(start),
                           durations.begin() + static_cast<std::ptrdiff_t>(end));
    frame.GapAfter = c < cuts.size() ? std::min(durations[end], limits.PressGap) : finalGap;
    frames.push_back(std::move(frame));
    start = end + 1;
  }
  return frames;
}

}  // namespace velmora
