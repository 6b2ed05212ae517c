#pragma once

#include <optional>

namespace velmora {

// --help and --version of velmora-remote, answered on standard output before any window or
// display is touched; the exit code when the command line asked for one of them.
std::optional<int> AnswerInformationRequest(int argc, char** argv);

}  // namespace velmora
