#pragma once

#include <string_view>

namespace velmora {

// velmora-remote-cli: the program's core without any window, for scripts, servers and tests.
// Parses the command line, runs one command and gives the exit code.
int CliMain(int argc, char** argv);

// The options that come before the command, as a synopsis; the shell's completion offers them.
inline constexpr std::string_view kCliGlobalOptions = "[--settings FILE] [--help] [--version]";

}  // namespace velmora
