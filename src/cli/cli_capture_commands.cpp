// capture and devices: recordings of remotes turned into blocks, and the receivers this system
// has.
#include <cstring>
#include <iostream>
#include <iterator>
#include <ostream>
#include <sstream>

#include "cli/cli_capture.h"
#include "cli/cli_command.h"
#include "cli/cli_context.h"
#include "cli/cli_input_file.h"
#include "command_table/hex_codec.h"
#include "infrared/press_explanation.h"
#include "platform/lirc/chosen_ir_device.h"
#include "platform/lirc/ir_device_list.h"

namespace velmora {
namespace {

// A recording bigger than this is no remote's.
constexpr std::uint64_t kLargestCapture = 64u << 20;

}  // namespace

// Converts the whole input in one go and decides here whether a failed conversion is fatal. It is,
// unless the caller asked for presses and at least one was found; then the result comes back with
// Error still set, so such a caller must test Ok() itself before taking the capture as good.
CaptureConversion ReadCapture(const std::string& name, bool presses) {
  const std::string shown = name == "-" ? "standard input" : name;
  const std::string bytes =
      ReadInputFile(name, kLargestCapture, "larger than any recording of a remote (over 64 MiB)");
  CaptureConversion converted = ConvertCapture(bytes);
  if (!converted.Ok() && !(presses && !converted.Presses.empty()))
    throw CliError(shown + ": " + converted.Error->Text());
  // Puts the input's name into the message now, since the caller that reports it later has only
  // the result. Message then already holds the full text and is to be printed as it is.
  if (!converted.Ok())
    converted.Error->Message = shown + ": " + converted.Error->Text();
  return converted;
}

// The converted result is dropped; what counts is the CliError that ReadCapture raises. Presses
// are not asked for, so a recording whose presses give no block is refused here as well.
void CheckCaptureDevice(const std::string& device) {
  PosixIrFileCalls calls;
  if (!device.empty() && IrDeviceKindOf(device, calls) == IrDeviceKind::kCaptureFile)
    ReadCapture(device);
}

namespace {

// Passes --explain on as the request for presses, which makes the two paths differ in when a bad
// recording fails: without it ReadCapture raises before anything is printed, with it the failure
// waits until the presses have been explained.
int RunCapture(CliContext& context, const std::vector<std::string>& args) {
  const ParsedArgs parsed = ParseArgs(args, {}, {"explain"});
  if (parsed.positionals.size() > 1)
    throw CliError("capture takes at most one FILE");
  const bool explain = parsed.Has("explain");
  const CaptureConversion converted =
      ReadCapture(parsed.positionals.empty() ? "-" : parsed.positionals[0], explain);
  std::ostream& out = context.Out();
  if (explain) {
    // Every press, with why one that gives no block gives none.
    for (std::size_t i = 0; i < converted.Presses.size(); ++i) {
      out << "press " << i + 1 << ":\n";
      for (const std::string& line : ExplainPress(converted.Presses[i]))
        out << "  " << line << '\n';
    }
    // Raised only after the loop, so the explanations are already written when the command fails.
    if (!converted.Ok())
      throw CliError(converted.Error->Message);
    return 0;
  }
  // Reached only with a successful conversion, because ReadCapture was called without presses on
  // this path. Each byte takes two digits, so a line of 480 digits is a block of 240 bytes.
  for (const RemoteDataBlock& block : converted.Blocks)
    out << HexEncode(block) << '\n';
  return 0;
}

// Prints the same four fields in both forms, parted by tabs for scripts and by two spaces for
// people. Finding no device is not a failure: the exit code is 0 then too.
int RunDevices(CliContext& context, const std::vector<std::string>& args) {
  const ParsedArgs parsed = ParseArgs(args, {}, {"tsv"});
  if (!parsed.positionals.empty())
    throw CliError("devices takes no arguments");
  const bool tsv = parsed.Has("tsv");
  std::ostream& out = context.Out();
  const std::vector<IrDeviceEntry> devices = ListIrDevices();
  // Kept out of the --tsv output, where a script would take the sentence for a device; it gets no
  // lines instead.
  if (devices.empty() && !tsv)
    out << "No serial port or kernel IR device found.\n";
  for (const IrDeviceEntry& entry : devices) {
    // The dash keeps the field from being empty, which matters to readers that merge neighbouring
    // separators, as the shell's `read` does with tabs: the abilities would otherwise move into
    // the driver's place.
    const std::string driver = entry.Driver.empty() ? "-" : entry.Driver;
    if (tsv) {
      out << entry.Path << '\t' << entry.Kind << '\t' << driver << '\t' << entry.Abilities << '\n';
    } else {
      out << entry.Path << "  " << entry.Kind << "  " << driver << "  " << entry.Abilities << '\n';
    }
  }
  return 0;
}

}  // namespace

// Declared `extern` because a namespace-scope const is otherwise visible in this source file only;
// the function it points to can stay in the unnamed namespace.
extern const CliCommand kCliCapture{
    "capture", "capture [FILE] [--explain]", "turn a recording of a remote into signals",
    "Reads a recording of a remote (FILE, or standard input when none is given) and prints one\n"
    "line of 480 hexadecimal digits for each press found in it: the block that learning from\n"
    "the recording, or receiving it, would take. The lines go to compare and match as they\n"
    "are. Recordings are the text of `mode2` (pulse N, space N, timeout N lines), the text of\n"
    "`ir-ctl -r` (+N -N ..., # timeout N) or the binary samples read from /dev/lirc*; the\n"
    "format is recognised by the content. --explain prints instead what the conversion saw in\n"
    "each press: its frames, the lengths of its pulses and spaces, the protocol when one is\n"
    "recognised and the block.\n"
    "Exit code 2, naming the file and line, for a recording that cannot be read: an unknown\n"
    "line, a duration of zero or over 16 s, a pulse train of thousands of samples without a\n"
    "pause, binary data that are no samples, or no press with a frame at all.\n",
    RunCapture};

extern const CliCommand kCliDevices{
    "devices", "devices [--tsv]", "list serial ports and kernel IR devices",
    "Lists the infrared devices this system has: serial ports (the serial infrared device of\n"
    "the original kind; what one can do stays unknown until a device answers: flash-led tests\n"
    "for one) and kernel IR receivers (/dev/lircN, with the driver the kernel names in\n"
    "/sys/class/rc) with what each can do (receive, send). A kernel device that the\n"
    "user may not open says so: add the user to the group that owns it (see README). --tsv\n"
    "prints tab-separated path, kind, driver and abilities for scripts.\n",
    RunDevices};

}  // namespace velmora
