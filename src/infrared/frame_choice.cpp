#include "infrared/frame_choice.h"

#include <algorithm>
#include <numeric>

#include "infrared/converted_block.h"
#include "infrared/ir_protocol.h"

namespace velmora {
namespace {

// As many durations, each within `floor` µs or a `share`-th of the longer of the two.
bool AlikeDurations(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b,
                    std::uint32_t floor, std::uint32_t share) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::uint32_t x = a[i];
    const std::uint32_t y = b[i];
    if ((x > y ? x - y : y - x) > std::max<std::uint32_t>(floor, std::max(x, y) / share))
      return false;
  }
  return true;
}

// As RepeatsFrame, with room for the scatter of two presses' edges of a poor receiver: codes
// whose lengths differ by less than this are none a format reads.
bool SentAgain(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b) {
  return AlikeDurations(a, b, 300, 3);
}

// Frames that lie on one grid, as long in units, whose levels differ in a bit or two: one
// frame sent with a flag or toggle set, not another part of the message.
bool VariantOf(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b) {
  const std::optional<DecodedFrame> x = DecodeUnitGrid(a);
  const std::optional<DecodedFrame> y = DecodeUnitGrid(b);
  if (!x || !y || x->Bits.size() != y->Bits.size())
    return false;
  std::size_t differ = 0;
  for (std::size_t i = 0; i < x->Bits.size(); ++i)
    differ += x->Bits[i] != y->Bits[i] ? 1 : 0;
  return differ <= 4;
}

}  // namespace

FrameClass ClassifyFrame(std::span<const std::uint32_t> durations) {
  if ((durations.size() + 1) / 2 < kMinFramePulses || IsRepeatCode(durations))
    return FrameClass::kNoise;
  return DecodeNamed(durations) ? FrameClass::kNamed : FrameClass::kReadable;
}

// The code is the named protocol's alone: the generic formats' readings depend on how clearly
// a frame's lengths stand apart, which a scattered sending again may change.
FrameChooser::Reading FrameChooser::Read(std::span<const std::uint32_t> durations) {
  Reading reading;
  if ((durations.size() + 1) / 2 < kMinFramePulses || IsRepeatCode(durations))
    return reading;
  std::optional<DecodedFrame> named = DecodeNamed(durations);
  if (!named) {
    reading.Kind = FrameClass::kReadable;
    return reading;
  }
  reading.Kind = FrameClass::kNamed;
  reading.Protocol = named->Protocol;
  FrameContent content;
  content.Decoded = std::move(named);
  reading.Code = IdentityOf(content);
  return reading;
}

bool RepeatsFrame(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b) {
  return AlikeDurations(a, b, 200, 4);
}

std::optional<std::size_t> FrameChooser::Add(std::span<const std::uint32_t> durations) {
  const std::size_t index = count_++;
  const Reading reading = Read(durations);
  const FrameClass kind = reading.Kind;
  if (chosen_) {
    Extend(index, durations, reading);
    return chosen_;
  }
  if (kind == FrameClass::kNamed) {
    chosen_ = index;
    Keep(index, durations, reading);
    oneCode_ = OneCodeAPress(*reading.Protocol);
    complete_ = oneCode_;
    return chosen_;
  }
  const std::size_t pulses = (durations.size() + 1) / 2;
  const std::uint64_t length =
      std::accumulate(durations.begin(), durations.end(), std::uint64_t{0});
  if (kind == FrameClass::kReadable) {
    mostPulses_ = std::max(mostPulses_, pulses);
    longest_ = std::max(longest_, length);
  }
  for (std::size_t i = 0; i < readable_.size(); ++i) {
    const std::vector<std::uint32_t>& earlier = readable_[i];
    if (Eligible(i) && ((earlier.size() + 1) / 2 >= pulses || RepeatsFrame(earlier, durations))) {
      Choose(i);
      Extend(index, durations, reading);
      return chosen_;
    }
  }
  if (kind == FrameClass::kReadable) {
    readable_.emplace_back(durations.begin(), durations.end());
    readableIndex_.push_back(index);
  }
  return chosen_;
}

void FrameChooser::Choose(std::size_t readable) {
  // Kept frames are of no named protocol (one of those is chosen at once).
  chosen_ = readableIndex_[readable];
  const Reading other{FrameClass::kReadable, std::nullopt, std::nullopt};
  Keep(*chosen_, readable_[readable], other);
  // Frames that came between the chosen one and the one that decided it are part of the
  // message as far as they are readable and no sending again of it.
  for (std::size_t i = readable + 1; i < readable_.size(); ++i)
    Extend(readableIndex_[i], readable_[i], other);
}

void FrameChooser::Extend(std::size_t index, std::span<const std::uint32_t> durations,
                          const Reading& reading) {
  if (complete_)
    return;
  if (IsRepeatCode(durations) || InMessage(durations, reading)) {
    complete_ = true;
    return;
  }
  // Passed over: glitches and bursts too short to be a frame of the message; after a named
  // protocol's frame, any frame no named protocol reads (only such frames carry more of the
  // message, two-part codes: another is a sending again spoilt beyond reading); and frames that
  // could be a sending again cut short by the end of a recording.
  const std::size_t pulses = (durations.size() + 1) / 2;
  const FrameClass kind = reading.Kind;
  if (kind == FrameClass::kNoise ||
      pulses * 2 < (messageFrames_.front().Durations.size() + 1) / 2 ||
      (messageFrames_.front().Code && kind != FrameClass::kNamed))
    return;
  for (const MessageFrame& frame : messageFrames_) {
    if (durations.size() < frame.Durations.size() &&
        RepeatsFrame(std::span(frame.Durations).first(durations.size()), durations))
      return;
  }
  if (message_.size() == kMaxMessageFrames)
    return;
  Keep(index, durations, reading);
}

void FrameChooser::Keep(std::size_t index, std::span<const std::uint32_t> durations,
                        const Reading& reading) {
  message_.push_back(index);
  messageFrames_.push_back(MessageFrame{{durations.begin(), durations.end()}, reading.Code});
}

bool FrameChooser::InMessage(std::span<const std::uint32_t> durations) const {
  return InMessage(durations, Read(durations));
}

bool FrameChooser::InMessage(std::span<const std::uint32_t> durations,
                             const Reading& reading) const {
  const std::optional<std::vector<std::uint8_t>>& code = reading.Code;
  // Read by one format, the codes decide; a frame that one format reads and another refuses for
  // doubt (a scattered sending again) is compared by its durations.
  return std::any_of(messageFrames_.begin(), messageFrames_.end(), [&](const MessageFrame& frame) {
    if (code && frame.Code && code->front() == frame.Code->front())
      return *code == *frame.Code;
    return SentAgain(frame.Durations, durations) ||
           (!code && !frame.Code && VariantOf(frame.Durations, durations));
  });
}

void FrameChooser::Quiet(std::uint64_t micros) {
  if (chosen_ && micros >= kMessageGap)
    complete_ = true;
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
      Choose(i);
  }
  complete_ = true;
  return chosen_;
}

}  // namespace velmora
