#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "remote_files/remote_file_error.h"

namespace velmora {

// The part of lircd.conf that describes how a remote's buttons sound: the timing of its
// header, bits and trailer, its pre- and post-data, gap, repeat code and toggle bits, and the
// code of every button; or, for a remote of raw_codes, every button's durations as learned.
enum LircFlag : unsigned {
  kSpaceEnc = 1U << 0,
  kRc5 = 1U << 1,  // SHIFT_ENC is the same
  kRc6 = 1U << 2,
  kConstLength = 1U << 3,
  kReverse = 1U << 4,
  kNoHeadRep = 1U << 5,
  kNoFootRep = 1U << 6,
  kRepeatHeader = 1U << 7,
};

struct LircPair {
  std::uint32_t Pulse = 0;
  std::uint32_t Space = 0;
  bool Present() const { return Pulse != 0 || Space != 0; }
};

struct LircCode {
  std::string Name;
  std::uint64_t Code = 0;
  // raw_codes: the button's signal, pulse first and last (µs).
  std::vector<std::uint32_t> Raw;
  // The line of its name, for messages.
  std::uint32_t Line = 0;
};

struct LircRemote {
  std::string File;
  std::string Name;
  unsigned Flags = 0;
  int Bits = 0;
  int PreDataBits = 0;
  int PostDataBits = 0;
  std::uint64_t PreData = 0;
  std::uint64_t PostData = 0;
  LircPair Header;
  LircPair One;
  LircPair Zero;
  LircPair Pre;
  LircPair Post;
  LircPair Foot;
  LircPair Repeat;
  std::uint32_t PTrail = 0;
  std::uint32_t PLead = 0;
  std::uint32_t Gap = 0;
  std::uint32_t RepeatGap = 0;
  std::uint64_t ToggleBitMask = 0;
  std::uint64_t Rc6Mask = 0;
  int MinRepeat = 0;
  std::uint32_t Frequency = 0;
  std::vector<LircCode> Codes;
  // Its buttons are raw_codes: each its own durations, none of the timings above but the gap.
  bool RawCodes = false;

  int AllBits() const { return PreDataBits + Bits + PostDataBits; }
  bool Biphase() const { return (Flags & (kRc5 | kRc6)) != 0; }
};

struct LircParse {
  std::vector<LircRemote> Remotes;
  // Why remotes were left out, and how many: flags not modelled, no timings, no codes.
  std::map<std::string, int> Skipped;
  // The first place where the text breaks lircd.conf's rules (a block left open or closed
  // twice, a number that is none); what can be read around it is read all the same.
  std::optional<RemoteFileError> Error;
};

// Reads every remote of one lircd.conf text; `file` names it in the remotes.
LircParse ParseLircdConf(std::string_view text, const std::string& file);

}  // namespace velmora
