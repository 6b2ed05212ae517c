#pragma once

#include <string>

#include "execution/program_launcher.h"

namespace velmora {

// Starts programs without a shell and without keeping them as children. The command line is
// converted from code page 932 to UTF-8 and split by SplitCommandLine; the first argument is
// looked up in PATH unless it holds a slash. The program gets standard input from /dev/null,
// standard output and error of this process, no other open file (a serial port stays this
// program's alone), an empty signal mask, default signal handling and a session of its own,
// so that a Ctrl+C meant for this program does not reach it.
//
// An intermediate child starts it and exits at once; Launch waits only for that child, which
// reports whether the start succeeded. The program itself is adopted by init (or the nearest
// subreaper), so it never lingers as a zombie of this process.
class PosixProgramLauncher : public IProgramLauncher {
 public:
  bool Launch(const std::string& commandLine, std::string& error) override;
};

}  // namespace velmora
