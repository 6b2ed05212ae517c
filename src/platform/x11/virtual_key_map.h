#pragma once

namespace velmora {

// The X key symbol that stands for a Windows virtual-key code (0 to 255), or 0 (NoSymbol)
// when no key does. Letters give their lower-case symbol and the OEM punctuation keys the
// unshifted symbol of a US layout, so that the key found for the symbol is pressed alone.
unsigned long KeysymForVirtualKey(int virtualKey);

}  // namespace velmora
