/*
 * Looks up response headers by name; repeated headers each give a value, and an absent one gives
 * an empty vector.
 */
#include "web/http_transport.h"

#include "web/ascii_text.h"

namespace velmora {

std::vector<std::string> HttpResponse::HeaderValues(std::string_view name) const {
  std::vector<std::string> values;
  for (const auto& [headerName, value] : Headers) {
    if (EqualsIgnoreAsciiCase(headerName, name))
      values.push_back(value);
  }
  return values;
}

}  // namespace velmora
