// learn: the next received signals stored into one record, as holding the learning key on a
// row of the desktop program's list does.
#include <algorithm>
#include <chrono>
#include <memory>
#include <ostream>

#include "cli/cli_capture.h"
#include "cli/cli_command.h"
#include "cli/cli_context.h"
#include "cli/cli_reception.h"
#include "cli/cli_remote_file.h"
#include "platform/locale/cp932_codec.h"

namespace velmora {
namespace {

// One button of a remote's file stored as if it had been pressed: its block, the learning
// check and the result line as reception's learning gives them.
int LearnImported(CliContext& context, const ParsedArgs& parsed) {
  // These options steer reception, which an import does not use; they are refused so that the user
  // does not believe they had an effect.
  for (const char* other : {"count", "timeout", "device", "capture"}) {
    if (parsed.Has(other))
      throw CliError(std::string("learn --import takes no --") + other);
  }
  const std::string path = parsed.Value("import");
  if (path.empty())
    throw CliError("--import needs a FILE");
  // A missing --button and an empty one get the same message, as neither can name a button.
  if (!parsed.Has("button") || parsed.Value("button").empty())
    throw CliError("learn --import FILE needs --button NAME");
  const ImportedRemote remote = ReadRemoteFileAt(path);
  // `button` refers into `remote`, so both have to stay in this scope until the signal is
  // converted and reported.
  const ImportedButton& button = ButtonNamed(remote, path, parsed.Value("button"));
  const ImportedSignal signal = ImportedBlock(button);
  // Comes before the record is touched, which is what lets the message promise that nothing was
  // changed. The line number points the user to the button in the file.
  if (!signal.Block)
    throw CliError(path + ": line " + std::to_string(button.Line) + ": " + button.Name +
                   " gives no block: " + signal.Reason + "; nothing was changed");
  const CommandPtr record = context.RecordAt(parsed.positionals[0]);
  // Set before LearnSignal, so that what learning logs goes to the error stream and standard
  // output holds the result line alone.
  context.FrontEnd().Log = CliFrontEnd::LogTarget::kErr;
  context.Session().Modes().LearnSignal(record, *signal.Block);
  context.Save();
  // Read again after learning, because the line below prints the hash of the new signal. As the
  // save comes first, a save that throws leaves no line claiming success.
  const TVelmoraCommands learned = context.RowAt(parsed.positionals[0]);
  context.Out() << "Row " << parsed.positionals[0] << " (" << Cp932ToUtf8(learned.Caption)
                << ") learned 1 signal: " << learned.RemoteDataHash << '\n';
  return 0;
}

// Checks the options, the recording or device and the row first, and only then starts learning.
// After that there is one way to keep the result, FinishLearning reporting Kept, and saving hangs
// on it.
int RunLearn(CliContext& context, const std::vector<std::string>& args) {
  const ParsedArgs parsed =
      ParseArgs(args, {"count", "timeout", "device", "capture", "import", "button"}, {});
  if (parsed.positionals.size() != 1)
    throw CliError("learn needs one ROW");
  // Branches off before count and timeout are parsed, since LearnImported refuses both.
  if (parsed.Has("import"))
    return LearnImported(context, parsed);
  if (parsed.Has("button"))
    throw CliError("--button NAME goes with --import FILE");
  const long count = ParseCount(parsed.Value("count", "1"), "count");
  // A count of 0 would be reached before any signal came, as LearnedCount() >= 0 holds from the
  // start.
  if (count < 1)
    throw CliError("invalid count: '0' (at least one signal)");
  const long timeout = ParseTimeout(parsed.Value("timeout", "60"));
  // Both options end up in the one `device` variable below, so only one of them can be honoured.
  if (parsed.Has("capture") && parsed.Has("device"))
    throw CliError("learn takes --capture FILE or --device PATH, not both");
  // A recording is read as reception reads a device: the learning check and all.
  const std::string device =
      parsed.Has("capture") ? parsed.Value("capture") : parsed.Value("device");
  // Only an empty --capture is an error; `device` is also empty when neither option is given, and
  // then the settings name the port.
  if (parsed.Has("capture") && device.empty())
    throw CliError("--capture needs a FILE");
  if (parsed.Has("capture") && device == "-")
    throw CliError(
        "--capture needs a FILE: learning reads the recording as a device, not from "
        "standard input");
  // Whatever the path names, a recording or not: refused as capture refuses it, at once, and
  // not taken for a device to wait on; a recording too short for --count would only end in a
  // time-out's message.
  if (parsed.Has("capture")) {
    CaptureConversion converted = ReadCapture(device);
    const std::size_t presses = converted.Blocks.size();
    // With --count 3 and a recording of 2 presses the command stops here, before learning starts.
    // The cast cannot wrap, because count is at least 1 by now.
    if (presses < static_cast<std::size_t>(count))
      throw CliError(device + " holds only " + std::to_string(presses) + " press" +
                     (presses == 1 ? "" : "es") + " with a full frame; --count " +
                     std::to_string(count) + " needs " + std::to_string(count) +
                     "; nothing was changed");
    // Reception receives the blocks counted here: the file is read and converted once, and a
    // file changed meanwhile cannot give other presses than those counted.
    context.Session().Devices().GiveConvertedRecording(std::make_shared<const ConvertedRecording>(
        ConvertedRecording{device, std::move(converted.Blocks)}));
  } else {
    CheckCaptureDevice(device);
  }
  // The row is looked up after the file and device checks but before learning starts, so a bad ROW
  // is not found out only after the user has pressed buttons.
  const CommandPtr record = context.RecordAt(parsed.positionals[0]);
  // Taken before learning, for the result line.
  const std::string caption = Cp932ToUtf8(context.RowAt(parsed.positionals[0]).Caption);

  CoreSession& session = context.Session();
  context.FrontEnd().Log = CliFrontEnd::LogTarget::kErr;
  // As Ctrl held on the row, for `count` signals.
  session.Modes().StartLearning(record, static_cast<int>(std::min<long>(count, kMaxCount)));
  // Remembers that the port was open at some time, as it may be closed again when the failure
  // message is put together.
  bool portOpened = false;
  // The time runs from here, so reading a recording does not use it up. The steady clock keeps the
  // wait the same length when the system time is set.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout);
  const bool completed = ReceiveUntil(
      context, device,
      [&] {
        // Once true it stays true. It is updated before the count is tested, so an open port is
        // noted even on the check that ends the wait.
        portOpened = portOpened || session.Reception().PortOpen();
        return session.Modes().LearnedCount() >= count;
      },
      deadline);
  // Nothing changes unless every signal asked for came.
  const LearnOutcome outcome = session.Modes().FinishLearning(completed);
  // May be lower than count when the wait ended early; the failure message reports it.
  const long learned = outcome.Learned;

  if (!outcome.Kept) {
    // ReceiveUntil gives false when SIGINT or SIGTERM ended the wait; that is no error to explain,
    // so the command leaves quietly with 130, the shell's usual 128 + 2 for SIGINT. When it gives
    // true, too few signals came and the reason is built below.
    if (!completed)
      return 130;
    // Reads for instance "got 1 of 3 signals within 60 seconds; nothing was changed".
    std::string reason = "got " + std::to_string(learned) + " of " + std::to_string(count) +
                         " signal" + (count == 1 ? "" : "s") + " within " +
                         std::to_string(timeout) + " seconds; nothing was changed";
    // The end of the input is tested first, as it explains the shortfall better than the port
    // does. The hint about the port is added only if it was not seen open during the whole wait.
    if (session.Reception().InputEnded())
      reason += " (" + device + " holds no more presses)";
    else if (!portOpened)
      reason += " (the port could not be opened: see COMPort, SerialDevice or --device)";
    throw CliError(reason);
  }
  // Reached only with an outcome that was kept, so an incomplete run does not write the settings
  // file. The result line follows the save and is missing if saving throws.
  context.Save();
  context.Out() << "Row " << parsed.positionals[0] << " (" << caption << ") learned " << count
                << " signal" << (count == 1 ? "" : "s") << ": " << outcome.RemoteDataHash << '\n';
  return 0;
}

}  // namespace

// The options in the help have to match the ParseArgs list in RunLearn. SettingsUse::kSave marks
// this as a command that saves the settings, which both ways of learning do through
// context.Save().
extern const CliCommand kCliLearn{
    "learn",
    "learn ROW [--count N] [--timeout SECONDS] [--device PATH | --capture FILE | --import FILE "
    "--button NAME]",
    "store the next received signals into a record",
    "Switches reception on and learns the next received signal into the record at ROW (from\n"
    "0), as holding the learning key on that row of the desktop program's list does. With\n"
    "--count N it goes on learning until N signals have come, one after another, each after\n"
    "the through time; the record keeps the last. The port is opened as reception opens it\n"
    "(COMPort, or SerialDevice, or --device). Log lines go to standard error; the result line\n"
    "(row, caption, the remote data hash) to standard output. On success the settings file is\n"
    "saved. When fewer than N signals come within --timeout seconds (default 60), nothing is\n"
    "changed and the exit code is 2; SIGINT or SIGTERM end it the same way with exit code 130.\n"
    "After each signal the log tells how alike the signals learned so far are (the lowest bit\n"
    "ratio and the lowest angle between any two) with a warning when reception would not take\n"
    "them for each other (the button sends varying codes), and names every learned command\n"
    "whose signal the new one shadows or is shadowed by (see conflicts). These checks change\n"
    "nothing.\n"
    "--capture FILE learns from a recording of the remote (see capture) instead: its presses\n"
    "are received one after another as from a device, the first one learned (the first N with\n"
    "--count). A recording that cannot be read, or holds too few presses, is refused with exit\n"
    "code 2 (naming the file and line) and nothing is stored; so is a path that is no\n"
    "recording (a device, a folder, a FIFO), in the words of capture. A device that cannot be\n"
    "opened at the start ends learning at once with exit code 2 and the reason.\n"
    "--import FILE --button NAME stores the button NAME of a remote's file (see import: its\n"
    "formats, and how a name is found: as written, else in any case; REMOTE/NAME in a file of\n"
    "several remotes) as if it had been pressed: the block a real press of it gives, the\n"
    "learning check and the result line alike, without reception. A file that cannot be read,\n"
    "no such button, or a button that gives no block (with the reason) is refused with exit\n"
    "code 2 and nothing is stored.\n",
    RunLearn,
    SettingsUse::kSave};

}  // namespace velmora
