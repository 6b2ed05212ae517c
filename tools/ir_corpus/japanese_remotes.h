#pragma once

#include <vector>

#include "remote_files/lircd_conf.h"

namespace velmora::corpus {

// Remotes of the formats most used in Japan that Debian's lirc-compat-remotes lacks, written
// as lircd would describe them, with codes that follow each format:
// - Sony SIRC at 12, 15 and 20 bits: 2400 µs leader, a 1 as a 1200 µs pulse and a 0 as 600,
//   600 µs spaces, command then device (then extended) least significant bit first, every
//   press sent as three frames 45 ms from start to start, 40 kHz;
// - AEHA (the Association for Electric Home Appliances format): unit T of 350 to 500 µs, leader
//   8T pulse and 4T space, every bit a T pulse and a T (0) or 3T (1) space, a 16-bit customer
//   code, its 4-bit parity, a 4-bit system code and data bytes with a check byte, each byte
//   least significant bit first, a T trailer, 130 ms frame period, the repeat code 8T pulse 8T
//   space and trailer; frames of 48 and of 72 bits.
std::vector<LircRemote> JapaneseRemotes();

// Names of the format of those remotes, as the corpus files them.
inline constexpr const char* kSonyFile = "japan/sony";
inline constexpr const char* kAehaFile = "japan/aeha";

}  // namespace velmora::corpus
