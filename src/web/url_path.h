#pragma once

#include <string>
#include <string_view>

namespace velmora {

// UrlPath(url): the path part of a URL for the Digest request URI. Every "http://"
// (case-sensitive) is removed, then the text from the first "/" to the end is the result,
// query included; without a "/" it is empty. An "https://" address keeps its scheme name,
// so its path begins with "//" and the host.
std::string UrlPath(std::string_view url);

}  // namespace velmora
