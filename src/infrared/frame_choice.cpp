/*
 * Decides, as frames arrive, which one stands for a press. A frame a named protocol reads settles
 * it at once, while a readable one is kept until a later frame confirms it or the press ends.
 * Frames must be added in order, since the index returned is the position in that order; a choice
 * once made stays.
 */
#include "infrared/frame_choice.h"

#include <algorithm>
#include <numeric>

#include "infrared/ir_protocol.h"

namespace velmora {

FrameClass ClassifyFrame(std::span<const std::uint32_t> durations) {
  if ((durations.size() + 1) / 2 < kMinFramePulses || IsRepeatCode(durations))
    return FrameClass::kNoise;
  return DecodeNamed(durations) ? FrameClass::kNamed : FrameClass::kReadable;
}

bool RepeatsFrame(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::uint32_t x = a[i];
    const std::uint32_t y = b[i];
    // A quarter of the longer duration, but at least 200: 560 against 700 passes by that floor,
    // since 700 / 4 is only 175.
    const std::uint32_t tolerance = std::max<std::uint32_t>(200, std::max(x, y) / 4);
    if ((x > y ? x - y : y - x) > tolerance)
      return false;
  }
  return true;
}

std::optional<std::size_t> FrameChooser::Add(std::span<const std::uint32_t> durations) {
  const std::size_t index = count_++;
  if (chosen_)
    return chosen_;
  const FrameClass kind = ClassifyFrame(durations);
  if (kind == FrameClass::kNamed) {
    chosen_ = index;
    return chosen_;
  }
  const std::size_t pulses = (durations.size() + 1) / 2;
  const std::uint64_t length =
      std::accumulate(durations.begin(), durations.end(), std::uint64_t{0});
  // Raised before the loop, so that earlier frames are measured against this one as well.
  if (kind == FrameClass::kReadable) {
    mostPulses_ = std::max(mostPulses_, pulses);
    longest_ = std::max(longest_, length);
  }
  // Noise gets here too: a short repeat code is enough to confirm an eligible frame before it.
  for (std::size_t i = 0; i < readable_.size(); ++i) {
    const std::vector<std::uint32_t>& earlier = readable_[i];
    if (Eligible(i) && ((earlier.size() + 1) / 2 >= pulses || RepeatsFrame(earlier, durations))) {
      chosen_ = readableIndex_[i];
      return chosen_;
    }
  }
  if (kind == FrameClass::kReadable) {
    readable_.emplace_back(durations.begin(), durations.end());
    readableIndex_.push_back(index);
  }
  return chosen_;
}

bool FrameChooser::Eligible(std::size_t readable) const {
  const std::vector<std::uint32_t>& frame = readable_[readable];
  const std::uint64_t length = std::accumulate(frame.begin(), frame.end(), std::uint64_t{0});
  // Doubling avoids the rounding of a halved maximum: when the most is 11 pulses, 5 fail (10 < 11)
  // and 6 pass.
  return (frame.size() + 1) / 2 * 2 >= mostPulses_ && length * 2 >= longest_;
}

std::optional<std::size_t> FrameChooser::End() {
  for (std::size_t i = 0; i < readable_.size() && !chosen_; ++i) {
    if (Eligible(i))
      chosen_ = readableIndex_[i];
  }
  return chosen_;
}

}  // namespace velmora
