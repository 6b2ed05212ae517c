#pragma once

#include <cstdint>
#include <vector>

#include "remote_files/lircd_conf.h"

namespace velmora {

// One transmission as lircd sends it: durations in µs, pulse first and last.
struct EncodedFrame {
  std::vector<std::uint32_t> Durations;
  // The quiet after it before the next transmission of the same press.
  std::uint32_t GapAfter = 0;
};

// The frame of a button as lircd's transmitter builds it: header, lead, pre-data, the code,
// post-data, trailer and foot, most significant bit first (least with REVERSE), each bit as
// its pulse and space (biphase remotes: a 1 as space then pulse, RC-6's marked bit twice as
// long), lengths of one level joined, a leading and a trailing space dropped. `toggleState`
// is lircd's toggle state: the bits of ToggleBitMask it has flipped (a single toggle bit is
// set to it rather than flipped).
EncodedFrame EncodeLircFrame(const LircRemote& remote, std::uint64_t code,
                             std::uint64_t toggleState);

// What a held button sends after its first frame: the repeat code where the remote has one,
// else the frame again.
EncodedFrame EncodeLircRepeat(const LircRemote& remote, std::uint64_t code,
                              std::uint64_t toggleState);

// How many frames one short press sends: one and the remote's min_repeat repeats.
int FramesPerPress(const LircRemote& remote);

// One short press of a button as lircd sends it: its frame, then min_repeat repeats, the gaps
// between them (pulse first and last). A button of raw_codes sends its durations each time.
std::vector<std::uint32_t> EncodeLircPress(const LircRemote& remote, const LircCode& code);

// Frames one after another with the quiet after each but the last between them.
std::vector<std::uint32_t> JoinFrames(const std::vector<EncodedFrame>& frames);

}  // namespace velmora
