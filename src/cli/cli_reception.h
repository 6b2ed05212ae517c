#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "cli/cli_context.h"

namespace velmora {

// Reception on the command-line program's main thread: starts the session's receive thread
// (`device` overrides the settings) and takes its hand-overs until `done()`, `deadline`, a
// stop signal (SIGINT, SIGTERM) or the end of the device's input (a recording at its end);
// `done` is looked at after every hand-over. Then stops in the
// desktop program's order (the reception button stays down): the request, the abort of
// whatever reception waits for (a button, a pause, a recorder that does not answer), the end.
// Returns false when it ended because of a signal. Raises CliError with the device's reason
// when the first opening of the device failed.
bool ReceiveUntil(CliContext& context, const std::string& device, const std::function<bool()>& done,
                  std::optional<std::chrono::steady_clock::time_point> deadline = {});

}  // namespace velmora
