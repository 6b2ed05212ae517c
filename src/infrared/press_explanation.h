#pragma once

#include <string>
#include <vector>

#include "infrared/press_splitter.h"

namespace velmora {

// What the conversion saw in a press, as lines of text for people: its frames and which one
// was used, the lengths of that frame's pulses and spaces, the protocol when one reads it, and
// the block it became (as hexadecimal, 64 digits a line).
std::vector<std::string> ExplainPress(const IrPress& press);

}  // namespace velmora
