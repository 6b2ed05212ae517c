/*
 * Copies the URL without its scheme markers, then cuts the copy at its first slash.
 */
#include "web/url_path.h"

namespace velmora {

std::string UrlPath(std::string_view url) {
  constexpr std::string_view kScheme = "http://";
  std::string rest;
  rest.reserve(url.size());
  std::size_t pos = 0;
  while (pos < url.size()) {
    const std::size_t found = url.find(kScheme, pos);
    if (found == std::string_view::npos) {
      rest.append(url.substr(pos));
      break;
    }
    rest.append(url.substr(pos, found - pos));
    // The search goes on in url, so a marker formed only by joining two pieces stays.
    pos = found + kScheme.size();
  }
  const std::size_t slash = rest.find('/');
  if (slash == std::string::npos)
    return std::string();
  return rest.substr(slash);
}

}  // namespace velmora
