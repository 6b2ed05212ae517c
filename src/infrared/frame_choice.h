#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace velmora {

// A frame of fewer pulses is no button's (a burst of noise). Some remotes' frames hold only
// two or three (codes sent a level a unit, whose bits change level seldom).
inline constexpr std::size_t kMinFramePulses = 2;

// What a frame can be taken for.
enum class FrameClass {
  kNoise,     // no button's frame: too short, or a named protocol's repeat code
  kNamed,     // a named protocol reads it
  kReadable,  // a frame of some other format
};

FrameClass ClassifyFrame(std::span<const std::uint32_t> durations);

// Another sending of the same frame: as many durations, each within a receiver's distortion.
bool RepeatsFrame(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b);

// Which frame of a press the press is about, decided as the frames come so that a receiver can
// act on a press as soon as that frame is complete. The first frame a named protocol reads is
// taken at once. A frame of another format is taken once a later frame follows it that repeats
// it or is no longer than it (a repeat code, the frame sent again with some bits inverted):
// so a burst of noise or a spoilt beginning before the press is passed over, since the frame
// after it is longer. Only frames with at least half as many pulses as the press's longest so
// far, and half its length, are taken; at the press's end the first of those is.
class FrameChooser {
 public:
  // The next frame of the press, complete. Returns the chosen frame's index once there is one.
  std::optional<std::size_t> Add(std::span<const std::uint32_t> durations);
  // The press has ended: the chosen frame, if any.
  std::optional<std::size_t> End();
  std::optional<std::size_t> Chosen() const { return chosen_; }

 private:
  bool Eligible(std::size_t readable) const;

  std::vector<std::vector<std::uint32_t>> readable_;
  std::size_t mostPulses_ = 0;
  std::uint64_t longest_ = 0;
  std::vector<std::size_t> readableIndex_;
  std::size_t count_ = 0;
  std::optional<std::size_t> chosen_;
};

}  // namespace velmora
