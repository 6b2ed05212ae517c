// velmora-irdevice-sim: the infrared device on a pseudo-terminal, for tests and the demo.
#include <charconv>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>

#include "simulator.h"

namespace {

constexpr std::string_view kProgram = "velmora-irdevice-sim";

// Returns 2 so that a caller can tell a wrong command line from a failure while running, which
// returns 1.
int Usage(const std::string& problem) {
  std::cerr << kProgram << ": " << problem << " (see --help)\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  velmora::irsim::SimulatorOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Takes the next argument whatever it looks like and steps i past it: after "--link --quiet"
    // the link path is "--quiet". False means the command line ended.
    auto value = [&](std::string& target) {
      if (i + 1 >= argc)
        return false;
      target = argv[++i];
      return true;
    };
    if (arg == "--help" || arg == "-h") {
      std::cout << velmora::irsim::Simulator::UsageText();
      return 0;
    }
    if (arg == "--version") {
      std::cout << kProgram << " " VELMORA_VERSION "\n";
      return 0;
    }
    if (arg == "--quiet" || arg == "-q") {
      options.quiet = true;
    } else if (arg == "--control") {
      if (!value(options.controlPath))
        return Usage("--control needs a socket path");
    } else if (arg == "--link") {
      if (!value(options.linkPath))
        return Usage("--link needs a path");
    } else if (arg == "--samples") {
      if (!value(options.samplesPath))
        return Usage("--samples needs a FIFO path");
    } else if (arg == "--seed") {
      std::string text;
      unsigned seed = 0;
      if (!value(text))
        return Usage("--seed needs a number");
      // from_chars takes no sign or leading space and stops at the first non-digit, so the end is
      // checked too: "12x" parses as 12 but is refused.
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
      if (error != std::errc() || end != text.data() + text.size()) {
        return Usage("--seed needs a number, not '" + text + "'");
      }
      options.seed = seed;
    } else {
      return Usage("unknown argument '" + std::string(arg) + "'");
    }
  }
  // The simulator is built inside the try so that, when Run throws, its destructor has already
  // cleaned up by the time the message is printed.
  try {
    velmora::irsim::Simulator simulator(options);
    return simulator.Run();
  } catch (const std::exception& e) {
    std::cerr << kProgram << ": " << e.what() << "\n";
    return 1;
  }
}
