#pragma once

#include <QString>

#include <string_view>

namespace velmora {

// A message of the core (code page 932: find results, connection test, scan errors, the
// popup's viewer states) in the language the program speaks (InstallLanguage): the core's own
// Japanese, or its English from the core's catalogue (src/common/core_texts.txt), with what
// the core filled in kept. Captions, names and anything else come back unchanged.
QString CoreMessage(std::string_view cp932);

}  // namespace velmora
