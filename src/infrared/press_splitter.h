#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "infrared/pulse_sample.h"

namespace velmora {

// Where a stream of pulses and spaces is cut. A remote sends a press as one or more frames: a
// held button repeats its frame (or a short repeat code) about every 100 ms, Sony sends every
// frame three times 45 ms apart. Between frames the line is quiet for milliseconds; between
// presses for longer.
struct SplitLimits {
  // A space at least this long always ends a frame: no remote pauses that long inside one.
  std::uint32_t HardGap = 20'000;
  // A shorter space ends a frame when it is at least SoftGap and SoftGapFactor times the
  // longer of the median space and the longest space under SoftGap around it: Sony's frames
  // follow each other after 6 ms and more, while some remotes space their bits 5 to 8 ms
  // apart and others leave 6 ms inside a frame, so no fixed length serves all.
  std::uint32_t SoftGap = 5'000;
  std::uint32_t SoftGapFactor = 2;
  // Quiet this long ends a press: longer than any remote's pause between repeated frames.
  std::uint32_t PressGap = 150'000;
  // A press of more pulses and spaces than this without such a pause is no remote's: it is
  // dropped rather than held.
  std::size_t MaxPressDurations = 8192;
};

// One frame: its durations in µs, pulse first and last (an odd count).
struct IrFrame {
  std::vector<std::uint32_t> Durations;
  // The quiet that followed it, as far as it is known (capped at the press gap).
  std::uint32_t GapAfter = 0;
};

struct IrPress {
  std::vector<IrFrame> Frames;
  // The carrier the receiver measured, 0 when it reported none.
  std::uint32_t CarrierHz = 0;
  // Where its first pulse came from (a capture's line), 0 when not told.
  std::uint32_t FirstLine = 0;
};

enum class DropReason {
  kTooLong,   // more than MaxPressDurations without a pause
  kOverflow,  // the receiver lost samples in it
};

struct DroppedPress {
  DropReason Reason = DropReason::kTooLong;
  std::uint32_t FirstLine = 0;
};

// Cuts a mode2 stream into presses, incrementally: a receiver feeds samples as they arrive, in
// chunks of any size, and gets each press once the quiet after its last frame has lasted
// PressGap. The quiet is learnt from spaces and time-out samples, or from Quiet() when the
// device has seen no sample for a while (the kernel reports a space only when it ends).
// A time-out sample followed by a pulse without a space between them ends the press (the
// pause is unknown). Spaces before a press's first pulse are passed over.
class PressSplitter {
 public:
  explicit PressSplitter(const SplitLimits& limits = {});

  // `line` tells where the sample came from, for messages; 0 when not known.
  void Feed(const PulseSample& sample, std::vector<IrPress>& done, std::uint32_t line = 0);
  void Feed(std::span<const PulseSample> samples, std::vector<IrPress>& done);
  // No sample has come for `micros` since the last one fed.
  void Quiet(std::uint32_t micros, std::vector<IrPress>& done);
  // The stream has ended: the press in progress ends with it.
  void Finish(std::vector<IrPress>& done);

  // Whether a press has begun and not yet ended.
  bool InPress() const { return !durations_.empty(); }
  const std::vector<DroppedPress>& Dropped() const { return dropped_; }
  const SplitLimits& Limits() const { return limits_; }

 private:
  void EndPress(std::vector<IrPress>& done);
  void Reset();

  SplitLimits limits_;
  std::vector<std::uint32_t> durations_;
  // For every space in durations_, whether a time-out sample ended the frame before it.
  std::vector<bool> timedOut_;
  std::uint64_t silence_ = 0;
  bool timeoutInSilence_ = false;
  bool timeoutLast_ = false;
  bool tooLong_ = false;
  std::uint32_t carrier_ = 0;
  std::uint32_t firstLine_ = 0;
  std::vector<DroppedPress> dropped_;
};

// The frames of one press: cut at time-outs and spaces of HardGap or more, then at spaces
// long against the press's own (see SplitLimits). `durations` starts and ends with a pulse;
// `timedOut[i]` marks spaces a time-out sample ended (may be empty: none).
std::vector<IrFrame> CutFrames(std::span<const std::uint32_t> durations,
                               const std::vector<bool>& timedOut, std::uint32_t finalGap,
                               const SplitLimits& limits);

}  // namespace velmora
