#include "infrared/protocol_table.h"

#include <array>

#include "infrared/frame_renderers.h"

namespace velmora {
namespace {

// In the order frames are tried: a frame that two could read goes to the first (NEC and AEHA
// before the others, whose leaders or timings they exclude; RC-6 before RC-5).
const std::array<ProtocolHandler, 12> kProtocols = {{
    {IrProtocol::kNec, "NEC", true, 38000, 6'000, false, DecodeNec, RenderPulseCoded},
    {IrProtocol::kSony, "Sony SIRC", true, 40000, 3'000, true, DecodeSony, RenderPulseCoded},
    {IrProtocol::kAeha, "AEHA", true, 38000, 3'000, false, DecodeAeha, RenderPulseCoded},
    {IrProtocol::kRecs80, "RECS80", true, 38000, 10'000, true, DecodeRecs80, RenderPulseCoded},
    {IrProtocol::kRc6, "RC-6", true, 36000, 3'000, true, DecodeRc6, RenderBiphase},
    {IrProtocol::kRc5, "RC-5", true, 36000, 3'000, true, DecodeRc5, RenderBiphase},
    {IrProtocol::kSharp, "Sharp", true, 38000, 3'000, false, DecodeSharp, RenderPulseCoded},
    {IrProtocol::kImon, "iMON", true, 38000, 6'000, true, DecodeImon, RenderImon},
    {IrProtocol::kXmp, "XMP", true, 38000, 18'000, true, DecodeXmp, RenderXmp},
    {IrProtocol::kPulseDistance, "pulse distance", false, 38000, 0, false, DecodePulseDistance,
     RenderGeneric},
    {IrProtocol::kPulseWidth, "pulse width", false, 38000, 0, false, DecodePulseWidth,
     RenderGeneric},
    {IrProtocol::kUnitGrid, "unit grid", false, 38000, 0, false, DecodeUnitGrid, RenderGeneric},
}};

}  // namespace

const ProtocolHandler* HandlerOf(IrProtocol protocol) {
  for (const ProtocolHandler& handler : kProtocols) {
    if (handler.Protocol == protocol)
      return &handler;
  }
  return nullptr;
}

std::span<const ProtocolHandler> ProtocolHandlers() {
  return kProtocols;
}

}  // namespace velmora
