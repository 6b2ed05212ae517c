// velmora-ir-capture: writes recordings of a real remote's button as `mode2` or `ir-ctl -r`
// would have made them through a modelled receiver, for trying `capture` and `learn --capture`
// without a receiver, and for tests.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "infrared/capture_conversion.h"
#include "infrared/press_explanation.h"
#include "ir_corpus/capture_writer.h"
#include "ir_corpus/receiver_model.h"
#include "ir_corpus/remote_corpus.h"

namespace {

// The defaults are plain text here: a change to those in ReceiverModel or in main has to be
// repeated by hand.
constexpr const char* kUsage =
    "usage: velmora-ir-capture [--dir DIR] --list\n"
    "       velmora-ir-capture [--dir DIR] [--format mode2|ir-ctl|binary] [--presses N]\n"
    "                          [--first N] [--seed N] [--bias US] [--jitter US] [--drift F]\n"
    "                          [--hold P] [--noise P] [--explain] REMOTE BUTTON\n"
    "Writes N presses (default 1) of BUTTON of REMOTE (a remote's name, or FILE/NAME) to\n"
    "standard output. Remotes come from DIR (default /usr/share/lirc/remotes) and the built-in\n"
    "Sony and AEHA remotes. --first numbers the first press (toggle bits flip every press).\n"
    "The receiver: pulses BIAS us longer (60), edges moved by JITTER us (30), the remote's\n"
    "clock off by up to F (0.003), held with probability P (0), noise before a press with\n"
    "probability P (0). --explain prints what the conversion makes of the presses instead.\n";

// Messages go to standard error, so a capture redirected from standard output never holds them.
// The 2 becomes the exit status.
int Fail(const std::string& message) {
  std::cerr << "velmora-ir-capture: " << message << "\n" << kUsage;
  return 2;
}

}  // namespace

// Reads the options, loads the corpus, then either lists it or finds one button and writes its
// presses. The options are read first, so an unknown one is refused before any remote is loaded.
int main(int argc, char** argv) {
  using namespace velmora;
  using namespace velmora::corpus;
  std::string dir = kLircRemotesDir;
  std::string format = "mode2";
  int presses = 1;
  int first = 0;
  unsigned long long seed = 1;
  bool list = false;
  bool explain = false;
  ReceiverModel model;
  // Both are switched off whatever the model's own defaults are, so a plain run has no held
  // presses and no noise unless asked for.
  model.HoldProbability = 0;
  model.NoiseProbability = 0;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Steps `i` onto the value, so the loop does not read it again as an argument. That also lets
    // a value start with a minus, as in --bias -20. A missing value throws and ends in the same
    // catch as a number that std::stoi cannot read.
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc)
        throw std::runtime_error(arg + " needs a value");
      return argv[++i];
    };
    try {
      if (arg == "--dir")
        dir = value();
      else if (arg == "--format")
        format = value();
      else if (arg == "--presses")
        presses = std::stoi(value());
      else if (arg == "--first")
        first = std::stoi(value());
      else if (arg == "--seed")
        seed = std::stoull(value());
      else if (arg == "--bias")
        model.PulseBias = std::stod(value());
      else if (arg == "--jitter")
        model.Jitter = std::stod(value());
      else if (arg == "--drift")
        model.Drift = std::stod(value());
      else if (arg == "--hold")
        model.HoldProbability = std::stod(value());
      else if (arg == "--noise")
        model.NoiseProbability = std::stod(value());
      else if (arg == "--explain")
        explain = true;
      else if (arg == "--list")
        list = true;
      else if (arg == "--help") {
        std::cout << kUsage;
        return 0;
      } else if (!arg.empty() && arg[0] == '-')
        return Fail("unknown option " + arg);
      else
        positional.push_back(arg);
    } catch (const std::exception& e) {
      return Fail(e.what());
    }
  }
  const Corpus corpus = LoadCorpus(dir);
  // --list wins over a remote and button given beside it, and the format is not checked then.
  if (list) {
    for (const CorpusButton& button : corpus.Buttons)
      std::cout << button.Label << '\t' << button.Protocol << '\n';
    return 0;
  }
  if (positional.size() != 2)
    return Fail("give a remote and a button");
  if (format != "mode2" && format != "ir-ctl" && format != "binary")
    return Fail("unknown format " + format);
  for (const CorpusButton& button : corpus.Buttons) {
    const LircRemote& remote = corpus.Remotes[button.Remote];
    // A remote is named alone or with its file, as in japan/sony/Sony_TV_12bit. The first button
    // that fits is taken, so the longer form is needed where two files share a remote's name and
    // button.
    if ((remote.Name != positional[0] && remote.File + "/" + remote.Name != positional[0]) ||
        remote.Codes[button.Code].Name != positional[1])
      continue;
    // One generator makes the whole run of presses, so they all come from the one seed.
    PressGenerator generator(model, seed);
    std::vector<velmora::PulseSample> samples;
    // With --first 3 and --presses 2 the presses are numbered 3 and 4.
    for (int p = 0; p < presses; ++p) {
      const auto press = generator.Press(remote, remote.Codes[button.Code].Code, first + p);
      samples.insert(samples.end(), press.begin(), press.end());
    }
    // The format was checked above, so what is neither mode2 nor ir-ctl is binary here.
    const std::string out = format == "mode2"    ? WriteMode2Text(samples)
                            : format == "ir-ctl" ? WriteIrCtlText(samples)
                                                 : WriteMode2Binary(samples);
    if (explain) {
      // The explanation reads back the very bytes that would have been written, so --format also
      // chooses which reader is tried.
      const velmora::CaptureConversion converted = velmora::ConvertCapture(out);
      if (converted.Error)
        std::cout << converted.Error->Text() << "\n";
      // Presses are explained even after an error was printed.
      for (const velmora::IrPress& press : converted.Presses) {
        for (const std::string& line : velmora::ExplainPress(press))
          std::cout << line << "\n";
      }
      return 0;
    }
    // Written by length, because binary samples can contain zero bytes, which would end a C
    // string.
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
  }
  // Reached only when no button of the corpus fitted both names.
  return Fail("no button " + positional[1] + " of a remote " + positional[0]);
}
