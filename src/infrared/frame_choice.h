#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "infrared/ir_protocol.h"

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
//
// A press may carry its information in more than one frame: a header that every button sends
// followed by the button's own frame, two codes sent in turn, an air conditioner's state in two
// or three frames. The press's message is the chosen frame and every later frame that is no
// sending again of one already in it; it is complete when a frame repeats one of it (the
// message sent again, a held button), at a repeat code, or after a quiet of kMessageGap.
class FrameChooser {
 public:
  // The next frame of the press, complete. Returns the chosen frame's index once there is one.
  std::optional<std::size_t> Add(std::span<const std::uint32_t> durations);
  // The press has ended: the chosen frame, if any.
  std::optional<std::size_t> End();
  // The line has been quiet after the last frame: a long enough quiet completes the message.
  void Quiet(std::uint64_t micros);
  std::optional<std::size_t> Chosen() const { return chosen_; }
  // The chosen frame and the frames after it that belong to the message, in order.
  const std::vector<std::size_t>& Message() const { return message_; }
  // Nothing more joins the message.
  bool MessageComplete() const { return complete_; }
  // The message is a frame of a protocol whose every button sends one code (RC-5, RC-6, Sony,
  // RECS80): complete with its frame, and another code of it is another press.
  bool OneCode() const { return oneCode_; }
  // Whether a frame is a sending again of one in the message: the same code when both read as
  // one (toggles aside), else as many durations, each alike.
  bool InMessage(std::span<const std::uint32_t> durations) const;

 private:
  // A frame as the chooser reads it, once: noise, a named protocol's code (toggles cleared) or
  // a frame of another format.
  struct Reading {
    FrameClass Kind = FrameClass::kNoise;
    std::optional<IrProtocol> Protocol;
    std::optional<std::vector<std::uint8_t>> Code;
  };
  static Reading Read(std::span<const std::uint32_t> durations);

  bool Eligible(std::size_t readable) const;
  void Choose(std::size_t readable);
  void Extend(std::size_t index, std::span<const std::uint32_t> durations, const Reading& reading);
  bool InMessage(std::span<const std::uint32_t> durations, const Reading& reading) const;

  std::vector<std::vector<std::uint32_t>> readable_;
  std::size_t mostPulses_ = 0;
  std::uint64_t longest_ = 0;
  std::vector<std::size_t> readableIndex_;
  std::size_t count_ = 0;
  std::optional<std::size_t> chosen_;
  struct MessageFrame {
    std::vector<std::uint32_t> Durations;
    // The frame's code as read, empty when no named protocol reads it.
    std::optional<std::vector<std::uint8_t>> Code;
  };
  void Keep(std::size_t index, std::span<const std::uint32_t> durations, const Reading& reading);

  std::vector<std::size_t> message_;
  std::vector<MessageFrame> messageFrames_;
  bool complete_ = false;
  bool oneCode_ = false;
};

// A quiet this long after a frame ends its press's message: longer than the pause between the
// frames of any one message, shorter than a person's pause between two buttons.
inline constexpr std::uint32_t kMessageGap = 60'000;

// A message holds at most this many different frames: more are a stream nobody sends as one
// button (or noise), and their frames are left out.
inline constexpr std::size_t kMaxMessageFrames = 4;

}  // namespace velmora
