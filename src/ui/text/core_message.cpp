/*
 * Chooses the language version while the text is still code page 932, so one conversion to Unicode
 * serves both.
 */
#include "ui/text/core_message.h"

#include "common/core_messages.h"
#include "ui/text/language.h"
#include "ui/text/ui_text.h"

namespace velmora {

QString CoreMessage(std::string_view cp932) {
  if (CurrentLanguage() == Language::kEnglish)
    return FromCp932(EnglishCoreMessage(cp932));
  return FromCp932(cp932);
}

}  // namespace velmora
