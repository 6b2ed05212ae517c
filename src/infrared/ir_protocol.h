#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velmora {

// How the conversion read a frame. Most are protocols known by name, read with their own rules
// (their toggle bits known); kPulseDistance, kPulseWidth and kUnitGrid are read generically from
// the frame's own lengths; kUnknown frames are known only by which of their few lengths each
// duration has. The values are stored in converted blocks: a new protocol takes a new value,
// and its row in protocol_table.cpp says everything else the conversion knows of it.
enum class IrProtocol : std::uint8_t {
  kUnknown = 0,
  kNec = 1,
  kRc5 = 2,
  kRc6 = 3,
  kSony = 4,
  kAeha = 5,
  kRecs80 = 6,
  // A pulse and a space a bit, the bit told by the space's length (one of two); maybe a leader,
  // maybe longer spaces that part the bits into groups, a last pulse that ends the frame.
  kPulseDistance = 7,
  // The same with the bit told by the pulse's length.
  kPulseWidth = 8,
  // Every pulse and space a whole number of one unit (biphase codes at any unit, level-per-unit
  // codes): the frame is its levels, unit by unit.
  kUnitGrid = 9,
  // 5 address bits, 8 command bits, an expansion and a check bit; Sharp's own remotes send the
  // frame again 40 ms later with the command, expansion and check bits inverted.
  kSharp = 10,
  // iMON's remotes: 31 bits on a grid of 416 µs, each behind a check field.
  kImon = 11,
  // Motorola's and UEI's nibbles: each told by a space's length, two halves of a frame 13.8 ms
  // apart, each behind a check nibble; the bits are the subaddress, the OEM's byte, the
  // device's byte and a 16-bit command, the toggle left out.
  kXmp = 12,
};

const char* IrProtocolName(IrProtocol protocol);
bool IsNamedProtocol(IrProtocol protocol);

// A frame read as bits.
struct DecodedFrame {
  IrProtocol Protocol = IrProtocol::kUnknown;
  // 0 or 1 each, in the order sent (for kUnitGrid the levels, unit by unit).
  std::vector<std::uint8_t> Bits;
  // Bits that flip from one press to the next (RC-5's, RC-6's and RECS80's toggle).
  std::vector<std::size_t> Toggles;
  // For the generic formats, the frame's make-up besides its bits: whether it has a leader,
  // and after which bits longer spaces part the groups.
  bool Leader = false;
  std::vector<std::uint16_t> Separators;
  // The generic formats: a second leader follows the first (its pulse and space last in Timing).
  bool SecondLeader = false;
  // A pulse width code whose every bit lasts alike: the space after a short pulse is as much
  // longer as the pulse is shorter (its length last in Timing).
  bool Complementary = false;
  // Sharp: the press held the frame's echo, and sending sends it too.
  bool Echoed = false;
  // The lengths to send the bits with, µs: fixed by a named protocol; for the generic formats
  // the lengths measured with the receiver's bias taken out (see RenderGeneric for their
  // order; for kUnitGrid and AEHA the unit alone).
  std::vector<std::uint32_t> Timing;
  // The unit those lengths are kept in whole quarter units of: a block stores the unit and the
  // number of quarter units of each length (timing_grid.h); 0 for the named protocols whose
  // timing is fixed.
  std::uint32_t Unit = 0;
  // Address, command and such, for people.
  std::string Summary;
};

// Each returns the frame's bits when its durations (pulse first and last) follow the format
// within a receiver's distortions (a pulse bias, edges moved by tens of µs, a drifting clock)
// and every bit is read with a margin: a frame read with doubt is no frame of the format, so
// that a scattered edge makes a press unread rather than read as another button.
std::optional<DecodedFrame> DecodeNec(std::span<const std::uint32_t> frame);
std::optional<DecodedFrame> DecodeSony(std::span<const std::uint32_t> frame);
std::optional<DecodedFrame> DecodeAeha(std::span<const std::uint32_t> frame);
std::optional<DecodedFrame> DecodeRecs80(std::span<const std::uint32_t> frame);
// A frame of Sharp's timing, its bits as sent.
std::optional<DecodedFrame> DecodeSharp(std::span<const std::uint32_t> frame);
std::optional<DecodedFrame> DecodeImon(std::span<const std::uint32_t> frame);
std::vector<std::uint32_t> RenderImon(const DecodedFrame& frame);
std::optional<DecodedFrame> DecodeXmp(std::span<const std::uint32_t> frame);
std::vector<std::uint32_t> RenderXmp(const DecodedFrame& frame);
// Whether a frame so far could be XMP's first half: the quiet between the halves does not end
// it.
bool MayBeXmpHead(std::span<const std::uint32_t> frame);
// Whether `echo` is the second frame Sharp's remotes send after `first`.
bool IsSharpEcho(const DecodedFrame& first, const DecodedFrame& echo);
std::optional<DecodedFrame> DecodeRc5(std::span<const std::uint32_t> frame);
std::optional<DecodedFrame> DecodeRc6(std::span<const std::uint32_t> frame);
// Whether a frame so far could be the 8 bits before RC-5X's long inner space: a quiet of that
// space's length does not end it.
bool MayBeRc5xHead(std::span<const std::uint32_t> frame);
std::optional<DecodedFrame> DecodePulseDistance(std::span<const std::uint32_t> frame);
std::optional<DecodedFrame> DecodePulseWidth(std::span<const std::uint32_t> frame);
std::optional<DecodedFrame> DecodeUnitGrid(std::span<const std::uint32_t> frame);

// NEC's and AEHA's repeat codes: a leader and a pulse, sent while a button is held.
bool IsRepeatCode(std::span<const std::uint32_t> frame);

// Whether the frame has the make-up of a pulse distance or width code (one length of pulses and
// two of spaces, or the other way round), read or not.
bool LooksTwoLengthCoded(std::span<const std::uint32_t> frame);

// Whether the frame begins with the leader of a named protocol.
bool HasNamedLeader(std::span<const std::uint32_t> frame);

// Whether the frame's edges lie on a grid of one unit, if only loosely (nearer their lines than
// half way to the next, not as near as a reading needs).
bool LiesOnGridLoosely(std::span<const std::uint32_t> frame);

// The named protocols only, first match.
std::optional<DecodedFrame> DecodeNamed(std::span<const std::uint32_t> frame);
// The named protocols, then the generic formats.
std::optional<DecodedFrame> DecodeFrame(std::span<const std::uint32_t> frame);

// The durations a remote of the format sends for the frame: the named protocols at their
// nominal timing, the generic formats at `Timing`. Pulse first and last.
std::vector<std::uint32_t> RenderDecoded(const DecodedFrame& frame);

// The longest space inside a frame of the protocol, with room for a receiver's distortions: a
// quiet longer than this after a frame that the protocol reads ends the frame.
std::uint32_t LongestInnerSpace(IrProtocol protocol);

// Whether every button of the protocol sends one code, so that a press of it is complete with
// its frame (see protocol_table.h).
bool OneCodeAPress(IrProtocol protocol);

// Appends a pulse (level 1) or a space (level 0) of `micros`, joined to the last duration
// when that has the same level. The first duration is a pulse: a leading space is dropped.
void AppendLevel(std::vector<std::uint32_t>& durations, int level, std::uint32_t micros);

// The carrier remotes of the protocol use.
std::uint32_t NominalCarrier(IrProtocol protocol);

// Values of two lengths, a short and a long one.
struct TwoLengths {
  double Short = 0;
  double Long = 0;
  double Threshold() const { return (Short + Long) / 2; }
};

// The two lengths `values` fall into, split at the widest step between neighbours, when the
// long is at least `minRatio` times the short (and 300 µs longer, more than a receiver's
// scatter), and every value lies clearly nearer one of them:
// at most `maxDeviation` of the distance between them from its own, and within a quarter and a
// receiver's scatter of it, and (`againstScatter`) at least six times their own scatter apart.
// Empty otherwise (one length only, three, or values strewn between).
std::optional<TwoLengths> SplitTwoLengths(std::vector<std::uint32_t> values, double minRatio,
                                          double maxDeviation, bool againstScatter = true);

// Reads each value as 1 when nearer `lengths.Long`; empty when one lies farther than
// `maxDeviation` of the distance from its length.
std::optional<std::vector<std::uint8_t>> ReadTwoLengths(std::span<const std::uint32_t> values,
                                                        const TwoLengths& lengths,
                                                        double maxDeviation);

// Bits read least significant first, from `first`, `count` of them.
std::uint32_t LsbFirst(const std::vector<std::uint8_t>& bits, std::size_t first, std::size_t count);
// The same, most significant first.
std::uint32_t MsbFirst(const std::vector<std::uint8_t>& bits, std::size_t first, std::size_t count);

// How far a length may lie from the mean of the lengths it is read as one with: a share of it
// and a receiver's scatter (µs).
inline constexpr double kGroupSpread = 0.25;
inline constexpr double kGroupScatter = 250;

// "0x1F" with at least `digits` digits.
std::string HexText(std::uint32_t value, int digits = 1);

}  // namespace velmora
