#pragma once

#include <string_view>

#include "remote_files/remote_file.h"

namespace velmora {

// Whether the text is an ir-keytable keymap: its first table is [[protocols]].
bool LooksLikeKernelKeymap(std::string_view text);

// Reads an ir-keytable keymap (rc_keymaps/*.toml): every [[protocols]] table with its
// scancodes (the kernel's protocols and variants, the generic pulse_distance and pulse_length
// with their timing fields) or raw entries ([[protocols.raw]] keycode and raw). The few parts of
// TOML keymaps use: tables, "key = value" with strings, whole numbers and booleans, comments.
// Buttons of a protocol this program does not play are kept with the reason (NoSignal).
RemoteFileRead ReadKernelKeymap(std::string_view text);

}  // namespace velmora
