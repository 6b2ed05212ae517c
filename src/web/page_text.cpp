#include "web/page_text.h"

#include "web/vivu_html_parser.h"
#include "web/web_pages.h"

namespace velmora {

bool TagStartsWith(std::string_view tagText, std::string_view name) {
  if (tagText.size() < name.size())
    return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = tagText[i];
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    if (c != name[i])
      return false;
  }
  return true;
}

std::string TunerPageOf(std::string_view tagText) {
  std::string page(kPageTuner);
  const std::size_t at = tagText.find(kPageTuner);
  if (at == std::string_view::npos)
    return page;
  // A tuner number has at most two digits; a third one is not part of it.
  const std::string_view after = tagText.substr(at + kPageTuner.size(), 2);
  for (const char c : after) {
    if (!TVivuHtmlParser::IsNumber(c))
      break;
    page += c;
  }
  return page;
}

}  // namespace velmora
