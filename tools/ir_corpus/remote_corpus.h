#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "remote_files/lircd_conf.h"

namespace velmora::corpus {

// Where Debian's lirc-compat-remotes puts its remotes.
inline constexpr const char* kLircRemotesDir = "/usr/share/lirc/remotes";

struct CorpusButton {
  std::size_t Remote = 0;
  std::size_t Code = 0;
  // "file/remote/button".
  std::string Label;
  // The format of its remote, from the remote's description (not from the conversion): NEC,
  // RC-5, RC-6, Sony SIRC, AEHA, or other.
  std::string Protocol;
  // Buttons that send the same signal (aliases in one remote, the same code in two remotes)
  // share a group: no receiver can tell them apart, so a press of one running the other's
  // command is no mistake. Durations within lircd's own tolerance (30 %, at least 100 µs)
  // count as the same.
  std::size_t Group = 0;
};

struct Corpus {
  std::vector<LircRemote> Remotes;
  std::vector<CorpusButton> Buttons;
  std::size_t Files = 0;
  // Remotes left out, by reason.
  std::map<std::string, int> Skipped;
};

// Every lircd.conf.* under `dir` (none when it is missing), and with `japanese` the Sony and
// AEHA remotes that package lacks.
Corpus LoadCorpus(const std::string& dir, bool japanese = true);

std::string ProtocolOf(const LircRemote& remote);

}  // namespace velmora::corpus
