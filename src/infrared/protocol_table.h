#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "infrared/ir_protocol.h"

namespace velmora {

// Everything the conversion knows of one protocol, in one row: adding a protocol is its reader,
// its renderer and a row of kProtocols (protocol_table.cpp).
struct ProtocolHandler {
  IrProtocol Protocol = IrProtocol::kUnknown;
  const char* Name = "";
  // Known by name, read with its own rules (else one of the generic formats, read from the
  // frame's own lengths, tried after every named one).
  bool Named = false;
  // The carrier its remotes use; a generic format's block keeps the measured one.
  std::uint32_t CarrierHz = 38000;
  // The longest space inside one of its frames, with room for a receiver's distortions: a quiet
  // longer than this after a frame it reads ends the frame (0: none is known).
  std::uint32_t LongestInnerSpace = 0;
  // Every button of it sends one code (no message of several codes): a press is complete with
  // its frame, and another code after it is another press.
  bool OneCodeAPress = false;
  std::optional<DecodedFrame> (*Decode)(std::span<const std::uint32_t> frame) = nullptr;
  std::vector<std::uint32_t> (*Render)(const DecodedFrame& frame) = nullptr;
};

// The row of a protocol; empty for kUnknown and for values no row has.
const ProtocolHandler* HandlerOf(IrProtocol protocol);

// Every row in the order frames are read: the named protocols, then the generic formats.
std::span<const ProtocolHandler> ProtocolHandlers();

}  // namespace velmora
