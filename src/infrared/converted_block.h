#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "infrared/ir_protocol.h"
#include "matching/remote_data.h"

namespace velmora {

// One of a message's later frames as the block holds it to send it again: read by the first
// frame's format, or (an unknown format) as which of the first frame's lengths each duration
// has; or, OwnFormat, in a format and timing of its own (a header frame of one code before a
// button's frame of another), its unknown format's lengths beside it.
struct HeldFrame {
  std::optional<DecodedFrame> Decoded;
  std::vector<std::uint8_t> Indices;
  // The quiet before it, µs.
  std::uint32_t GapBefore = 0;
  bool OwnFormat = false;
  std::vector<std::uint32_t> PulseLengths;
  std::vector<std::uint32_t> SpaceLengths;
  std::uint32_t Unit = 0;
};

// What a converted block is made from: a frame read as bits, or a frame of an unknown format as
// which of its few lengths each duration has.
struct FrameContent {
  std::optional<DecodedFrame> Decoded;
  // Unknown formats: the lengths of the frame's pulses and of its spaces (µs, the receiver's
  // bias taken out), and for each duration, pulse and space in turn, the index of its length.
  std::vector<std::uint32_t> PulseLengths;
  std::vector<std::uint32_t> SpaceLengths;
  std::vector<std::uint8_t> Indices;
  // The unit the lengths are kept in whole quarter units of (the shortest pulse and space
  // together, halved: free of the receiver's bias).
  std::uint32_t Unit = 0;
  // The carrier the receiver measured, 0 when it did not.
  std::uint32_t MeasuredCarrier = 0;
  // The identities of the press's other frames that carry information (a button's own frame
  // after a header every button sends, the later frames of an air conditioner's state): they
  // enter the fingerprint, so that buttons that differ only there get different blocks. The
  // block holds the first frame's bits alone, unless WholeMessage.
  std::vector<std::vector<std::uint8_t>> LaterFrames;
  // The later frames are all there to be sent again: Held in order (Sharp's echo needs none,
  // the first frame's Echoed sends it). A message whose frames do not fit is kept cut.
  std::vector<HeldFrame> Held;
  bool WholeMessage = false;
};

// What identifies the frame: the format, its make-up and its bits with the toggles cleared, or
// for an unknown format which length each duration has, followed by the later frames'
// identities (none for a press of one frame, whose identity is the frame's alone). No measured
// length enters it, so a receiver's bias, its scatter and a remote's drifting clock cannot
// change it.
std::vector<std::uint8_t> IdentityOf(const FrameContent& content);

// A press from a kernel receiver or a capture, as the 240 bytes the rest of the program
// stores and compares. Every byte follows from the identity and the frame's nominal timing:
//
//   bytes 0..87    the fingerprint: 704 bits drawn from MD5 digests of the identity (of every
//                  frame of the press's message), with bit 0 set and bit 1 clear. Presses of one
//                  button give the same bits; different buttons differ in about half of them. Only
//                  these bytes lie in the default comparisons (the bit comparison from bit 1, the
//                  cosine comparison from bit 0, 700 positions each).
//   bytes 88..91   "IR", the layout (2: one frame; 3: the message's later frames follow the
//                  first frame's bits), the format (IrProtocol; bit 7: the frame was cut short
//                  to fit, or the message has later frames that the block does not hold).
//   bytes 92..107  the carrier, the number of timing bytes, then up to 14 of them: the unit,
//                  and each length in whole quarter units of it (timing_grid.h).
//   bytes 108..127 the make-up: flags (1: a leader, 2: Sharp's echo is sent, 4: a second
//                  leader, 8: bits of one length), number of pulse lengths (unknown formats),
//                  separators (up to 8, two bytes each), the number of bits or durations (two
//                  bytes).
//   bytes 128..231 the bits, most significant first; for an unknown format the index of each
//                  duration's length, as many bits each as the larger table needs. Layout 3:
//                  then each later frame: a byte of its flags (as byte 108's; 0x80: a format of
//                  its own follows: the format, separators, timing and pulse lengths as above),
//                  its number of bits or durations (two bytes) and those, in the first frame's
//                  make-up and on its lengths unless of its own.
//   bytes 232..235 the first four bytes of the MD5 digest of bytes 0..231 with the carrier and
//                  the timing left out: those are the only bytes two presses of one button can
//                  differ in, when a measured unit or length falls on the other side of a grid
//                  line (one bit, Gray-coded), and then only they.
//   bytes 236..238 layout 3: the quiet before each later frame (LengthCode), 0 after the last;
//                  zero in layout 2. Byte 239 zero.
//
// Bit 0 set and bit 1 clear give every converted block its first level change at bit 1, so the
// bit comparison aligns all of them alike, and no converted block is ever all zero.
inline constexpr std::size_t kFingerprintBytes = 88;

RemoteDataBlock MakeConvertedBlock(const FrameContent& content);

// Whether `block` was made by MakeConvertedBlock (blocks of the serial receiver never are:
// their check bytes would have to agree by chance, one in four thousand million).
bool IsConvertedBlock(const RemoteDataBlock& block);

// The frame of a converted block: what the time chart draws and what sending transmits.
struct SnappedFrame {
  IrProtocol Protocol = IrProtocol::kUnknown;
  std::uint32_t CarrierHz = 38000;
  // Pulse first and last, µs.
  std::vector<std::uint32_t> Durations;
  // The frame was longer than the block holds, or the message had frames it does not hold;
  // Durations is its beginning.
  bool Cut = false;
  // Where in Durations each of the message's frames begins (0 first); the quiet before each
  // later one is the space at its start less one.
  std::vector<std::size_t> FrameStarts = {0};
};

// The frame of a converted block at its real time scale, followed by the message's later frames
// the block holds; empty for any other block.
std::optional<SnappedFrame> ConvertedFrameOf(const RemoteDataBlock& block);

// What a transmitter sends for a converted block: an odd number of durations, pulse first and
// last, and the carrier. Sony receivers want a frame three times, 45 ms from start to start;
// other protocols, and messages of several frames, are sent once.
struct TransmitSignal {
  std::vector<std::uint32_t> Durations;
  std::uint32_t CarrierHz = 38000;
};
std::optional<TransmitSignal> SignalForSending(const RemoteDataBlock& block);

}  // namespace velmora
