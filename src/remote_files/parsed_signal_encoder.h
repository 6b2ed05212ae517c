#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "remote_files/lircd_conf.h"

namespace velmora {

// A decoded button as a remote of its protocol sends it: the protocol's timing, bit order,
// frame period, repeats and toggle bit written as a lircd.conf remote, and the button's code in
// it, so that lircd's transmitter (lirc_encoder.h) and the receiver model play it.
struct ProtocolCode {
  LircRemote Remote;
  std::uint64_t Code = 0;
};

// The protocols of the captures' parsed entries (NEC, NECext, NEC42, Samsung32, RC5, RC5X, RC6,
// SIRC, SIRC15, SIRC20, Kaseikyo, RCA, Pioneer) with their address and command as the entries
// hold them (least significant byte first, read as numbers). Empty for any other protocol.
std::optional<ProtocolCode> EncodeProtocolCode(std::string_view protocol, std::uint32_t address,
                                               std::uint32_t command);

}  // namespace velmora
