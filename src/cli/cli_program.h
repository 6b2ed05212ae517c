#pragma once

namespace velmora {

// velmora-remote-cli: the program's core without any window, for scripts, servers and tests.
// Parses the command line, runs one command and gives the exit code.
int CliMain(int argc, char** argv);

}  // namespace velmora
