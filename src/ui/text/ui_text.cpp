/*
 * Converts between QString and code page 932, with UTF-8 as the step between.
 */
#include "ui/text/ui_text.h"

#include "platform/locale/cp932_codec.h"

namespace velmora {

QString FromCp932(std::string_view cp932) {
  const std::string utf8 = Cp932ToUtf8(cp932);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::optional<std::string> ToCp932(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  const std::string_view view(utf8.constData(), static_cast<std::size_t>(utf8.size()));
  // Asked before converting, so that one unfit character refuses the whole text.
  if (!IsCp932Representable(view)) {
    return std::nullopt;
  }
  return Utf8ToCp932(view);
}

}  // namespace velmora
