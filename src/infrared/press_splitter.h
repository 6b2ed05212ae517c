#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "infrared/frame_choice.h"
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
  // longer of the median space and the longest space under SoftGap of the frame so far but its
  // first (one space at least, so a frame's first space never ends it): Sony's frames follow each
  // other after 6 ms, while some remotes space their bits 5 to 8 ms apart. And after a frame that a
  // named protocol reads, a quiet longer than any of that protocol's spaces ends the frame; a
  // pause of 4 ms or more that a pulse of the frame's own leader ends parts two frames too.
  std::uint32_t SoftGap = 5'000;
  std::uint32_t SoftGapFactor = 2;
  // Quiet this long ends a press: longer than any remote's pause between repeated frames.
  std::uint32_t PressGap = 150'000;
  // A press of more pulses and spaces than this without such a pause is no remote's: it is
  // dropped rather than held.
  std::size_t MaxPressDurations = 8192;
  // A receiver's way: a press is given out as soon as the frame it is about is complete, and the
  // rest of it (repeats, a held button) is swallowed until the line has been quiet PressGap; a
  // press without a button's frame is not given out. A recording's way (false): every press is
  // given out when it has ended, with all its frames.
  bool Live = false;
};

// One frame: its durations in µs, pulse first and last (an odd count).
struct IrFrame {
  std::vector<std::uint32_t> Durations;
  // The quiet that followed it, as far as it was known when the frame was cut (capped at the
  // press gap).
  std::uint32_t GapAfter = 0;
};

struct IrPress {
  std::vector<IrFrame> Frames;
  // The frame the press is about (see FrameChooser), empty when none is a button's.
  std::optional<std::size_t> Chosen;
  // The carrier the receiver measured, 0 when it reported none.
  std::uint32_t CarrierHz = 0;
  // Where its first pulse came from (a capture's line), 0 when not told.
  std::uint32_t FirstLine = 0;
  // The frames its message is made of, the chosen one first (see FrameChooser).
  std::vector<std::size_t> Message;
};

enum class DropReason {
  kTooLong,   // more than MaxPressDurations without a pause
  kOverflow,  // the receiver lost samples in it
};

struct DroppedPress {
  DropReason Reason = DropReason::kTooLong;
  std::uint32_t FirstLine = 0;
};

// Cuts a mode2 stream into frames and presses, incrementally: a device feeds samples as they
// arrive, in chunks of any size, and calls Quiet() when its wait for the next sample timed out
// (the kernel reports a space only when it ends). Every decision depends only on what came
// before, so a capture read at once and a device fed sample by sample give the same presses.
// A time-out sample ends the frame; followed by a pulse without a space between them it ends
// the press (the pause is unknown). Spaces before a press's first pulse are passed over. Once a
// press's message is complete, a frame that a named protocol reads as another code begins a new
// press at once: two buttons pressed in quick succession are two presses.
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

  // How long after the last sample fed the splitter has something to decide, µs: a device
  // waits no longer than this for the next sample before calling Quiet(). Empty while no press
  // is in progress (nothing to wait for).
  std::optional<std::uint32_t> QuietWanted() const;

  // Whether a press has begun and not yet ended.
  bool InPress() const { return inPress_; }
  // The first presses dropped; a stream that drops more only counts them.
  const std::vector<DroppedPress>& Dropped() const { return dropped_; }
  std::size_t DroppedCount() const { return droppedCount_; }
  const SplitLimits& Limits() const { return limits_; }

 private:
  // The quiet after which the frame in progress ends, given what it holds.
  std::uint32_t FrameEndQuiet() const;
  void Decide(std::uint64_t silence, bool timeout, std::vector<IrPress>& done);
  void EndFrame(std::uint64_t silence, std::vector<IrPress>& done);
  // Whether `pulse`, after the quiet so far, is the frame's own leader again: the next frame
  // begins, though the pause was too short to end this one.
  bool LeaderAgain(std::uint32_t pulse) const;
  // Whether the frame just ended is another button's: a named protocol's code that differs
  // from every frame of the press's message, once that message is complete.
  bool StartsAnotherPress() const;
  void EndPress(std::vector<IrPress>& done);
  void Reset();
  void AddSpace(std::uint32_t micros);
  void ClearFrame();
  void Drop(DropReason reason);

  SplitLimits limits_;
  bool inPress_ = false;
  IrPress press_;
  FrameChooser chooser_;
  std::vector<std::uint32_t> frame_;
  // The frame's spaces in two halves: a max-heap below the median, a min-heap from it up.
  std::vector<std::uint32_t> lowerSpaces_;
  std::vector<std::uint32_t> upperSpaces_;
  std::uint32_t longestShort_ = 0;  // the longest space under SoftGap of the frame
  std::size_t durations_ = 0;
  std::uint64_t silence_ = 0;
  bool timeoutInSilence_ = false;
  bool timeoutLast_ = false;
  bool tooLong_ = false;
  bool given_ = false;
  std::vector<DroppedPress> dropped_;
  std::size_t droppedCount_ = 0;
};

}  // namespace velmora
