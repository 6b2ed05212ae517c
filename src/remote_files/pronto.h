#pragma once

#include <string_view>

#include "remote_files/remote_file.h"

namespace velmora {

// Whether the text's first line that is neither empty nor a comment is a button in Pronto hex.
bool LooksLikePronto(std::string_view text);

// Reads Pronto hex codes, one button a line: "NAME: CODE" (the name may hold spaces) or
// "NAME CODE" (a name of one word); CODE is words of four hex digits. Learned codes 0000
// (modulated, the carrier from the frequency word) and 0100 (unmodulated): the frequency word,
// the counts of burst pairs of the once and the repeat sequence, then the pairs; a short press
// sends the once sequence, then the repeat sequence once. 5000 (RC-5) and 5001 (RC-6 mode 0):
// the frequency word, 0000 0002, then the system and the command. Empty lines and lines
// beginning with "#" are passed over.
RemoteFileRead ReadPronto(std::string_view text);

}  // namespace velmora
