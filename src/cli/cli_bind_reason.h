#pragma once

#include <string>

#include "cli/cli_language.h"
#include "remote_files/key_binding.h"

namespace velmora {

// Why bind proposes a button for a row, as one sentence in `language` (UTF-8): the button's
// name, what it means and the row.
std::string BindReasonText(const BindReason& why, CliLanguage language);

}  // namespace velmora
