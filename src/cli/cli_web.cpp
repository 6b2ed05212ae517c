/*
 * Words a failed fetch in one line: a nonzero status outranks the reason, and 0 stands for no
 * answer.
 */
#include "cli/cli_web.h"

#include <string>

namespace velmora {

std::string NoPageText(const std::string& url, int status, const std::string& reason) {
  if (status != 0)
    return "status " + std::to_string(status) + " from " + url;
  return "no answer from " + url + (reason.empty() ? "" : ": " + reason);
}

}  // namespace velmora
