#pragma once

#include <string>

namespace velmora {

// Why a fetch gave no page, for the error stream: "no answer from URL: REASON" or "status N
// from URL". `url` is UTF-8: the control address the user configured, which never holds
// credentials, and neither do the transport's reasons.
std::string NoPageText(const std::string& url, int status, const std::string& reason);

}  // namespace velmora
