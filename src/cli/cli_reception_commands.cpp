// run, listen and find: commands carried out as the desktop program carries them out.
#include <chrono>
#include <iostream>
#include <ostream>
#include <stdexcept>

#include "cli/cli_capture.h"
#include "cli/cli_command.h"
#include "cli/cli_context.h"
#include "cli/cli_language.h"
#include "cli/cli_reception.h"
#include "common/core_texts.h"
#include "platform/locale/cp932_codec.h"

namespace velmora {
namespace {

// Failure has two forms here: an error text from the core, and a program that did not start. Both
// end with exit code 1.
int RunRun(CliContext& context, const std::vector<std::string>& args) {
  const ParsedArgs parsed = ParseArgs(args, {}, {});
  if (parsed.positionals.size() != 1)
    throw CliError("run needs one ROW");
  const CommandPtr record = context.RecordAt(parsed.positionals[0]);
  const CommandOutcome outcome = context.Session().RunCommand(record);
  // Thrown as a runtime_error and not as a CliError, so that CliMain converts the core's text for
  // display and exits with 1 instead of 2.
  if (!outcome.Error.empty())
    throw std::runtime_error(outcome.Error);
  if (!outcome.Ran) {
    context.Err() << "velmora-remote-cli: run: the command's program could not be started\n";
    return 1;
  }
  return 0;
}

// Reception without a goal of its own: it goes on until a stop signal or the end of a recording,
// and both count as success.
int RunListen(CliContext& context, const std::vector<std::string>& args) {
  const ParsedArgs parsed = ParseArgs(args, {"device"}, {});
  if (!parsed.positionals.empty())
    throw CliError("listen takes no arguments");
  // Checked before reception starts, so that a bad capture file is refused without the receive
  // thread having run.
  CheckCaptureDevice(parsed.Value("device"));
  // The condition is never true and no deadline is given. The returned value is ignored because a
  // stop signal is the normal way to end. If the device cannot be opened at first, this throws and
  // the save below is not reached.
  ReceiveUntil(context, parsed.Value("device"), [] { return false; });
  context.Save();
  return 0;
}

// Arms find mode, lets reception run until a result or the deadline, then lists the marked rows.
// The callback, find mode and the deadline are set up before reception starts, so that the first
// signal already finds them in place.
int RunFind(CliContext& context, const std::vector<std::string>& args) {
  const ParsedArgs parsed = ParseArgs(args, {"device", "timeout"}, {"verbose"});
  if (!parsed.positionals.empty())
    throw CliError("find takes no arguments");
  // The default passes through the same parser as a given value, so both end up as a number of
  // seconds.
  const long timeout = ParseTimeout(parsed.Value("timeout", "60"));
  CheckCaptureDevice(parsed.Value("device"));
  CoreSession& session = context.Session();
  // Log lines go to standard error or nowhere, which leaves standard output to the result that a
  // script reads.
  context.FrontEnd().Log =
      parsed.Has("verbose") ? CliFrontEnd::LogTarget::kErr : CliFrontEnd::LogTarget::kNone;
  std::string result;
  bool finished = false;
  // The callback writes to the locals above by reference, and ReceiveUntil sees finished through
  // its condition. Acknowledging the result here stands in for the user who would close it on a
  // desktop.
  context.FrontEnd().OnFindResult = [&](const std::string& message) {
    result = message;
    finished = true;
    session.Modes().AcknowledgeFindResult();
  };
  // As Ctrl+F held on the list: find mode for the next signal, every mark cleared.
  session.Modes().StartFind();
  // The steady clock is unaffected by changes of the system time. Opening the device counts
  // towards the timeout, as the deadline is fixed before reception starts.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout);
  const bool completed = ReceiveUntil(
      context, parsed.Value("device"), [&] { return finished; }, deadline);
  // Stopped by a signal: 130 is the shell's convention of 128 plus 2, the number of SIGINT.
  // Nothing is listed then, even if a result had just come in.
  if (!completed)
    return 130;
  // Tested before the timeout, because a recording that ran out early would otherwise be reported
  // as a wait of the full time.
  if (!finished && session.Reception().InputEnded())
    throw CliError(parsed.Value("device") + ": the recording ended without a signal");
  if (!finished)
    throw CliError("no signal within " + std::to_string(timeout) + " seconds");
  std::ostream& out = context.Out();
  // Works on a copy of the table taken after reception has ended. The index printed is the one
  // that run and compare accept as a row.
  const std::vector<TVelmoraCommands> rows = context.Rows().CopyAll();
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if (rows[row].Found)
      out << row << '\t' << Cp932ToUtf8(rows[row].Caption) << '\n';
  }
  out << CoreMessageUtf8(result) << '\n';
  // The exit code follows the number of hits, so a script need not read the message, whose
  // language varies.
  return session.Modes().FindHits() > 0 ? 0 : 1;
}

}  // namespace

// RunRun does not save the settings, so no lock is asked for and the command can be used while
// listen holds the file.
extern const CliCommand kCliRun{
    "run", "run ROW", "run one command as a double click would",
    "Carries out the command at ROW (from 0) as a double click in the desktop program would:\n"
    "requests to the recorder, messages to the viewer support window, a program start or a\n"
    "key stroke. Popup texts are printed as \"Popup: ...\" lines. Without an X display,\n"
    "support-window commands and key strokes do nothing and say so. Exits 1 when the\n"
    "command's program could not be started.\n",
    RunRun};

// SettingsUse::kSave makes the program lock the settings file before loading it, and RunListen
// saves it at the end. The lock therefore spans the whole reception.
extern const CliCommand kCliListen{
    "listen",
    "listen [--device PATH]",
    "reception: run the command of every signal",
    "Switches reception on, as the desktop program's receive thread: opens the port (COMPort,\n"
    "or SerialDevice, or --device), receives signal after signal and runs the first command\n"
    "that matches. Log lines with their timestamps and popup texts go to standard output.\n"
    "SIGINT or SIGTERM stop it in order within a fraction of a second, wherever it is (stop\n"
    "request, abort of what it waits for: the device or a recorder request; saving the\n"
    "settings file), with exit code 0. Suitable as a systemd service (Type=simple).\n"
    "The device may be a kernel IR receiver (/dev/lircN), a FIFO of its samples, or a\n"
    "recording (see capture): reception then ends, with exit code 0, at the recording's end;\n"
    "a recording that cannot be read is refused with exit code 2, naming its file and line.\n"
    "A device that cannot be opened at the start (missing, not permitted, a terminal in use,\n"
    "not a device) is refused with exit code 2 and the reason; one that fails later is opened\n"
    "again every second, the reason logged once.\n"
    "While it runs it holds the settings file: a command that would save the file (set,\n"
    "learn, scan, another listen or the desktop program) is refused until it ends; commands\n"
    "that only read the file work as always.\n",
    RunListen,
    SettingsUse::kSave};

// Find mode marks rows in this process's table and RunFind never saves, so the marks do not reach
// the settings file and no lock is needed.
extern const CliCommand kCliFind{
    "find", "find [--timeout SECONDS] [--device PATH] [--verbose]",
    "which commands the next signal matches",
    "Find mode for the next received signal: every command whose learned signal matches it is\n"
    "listed by row and caption (tab-separated), followed by the count, or "
    "\"ヒットしませんでした。\" (in English: \"No command matched.\").\n"
    "Nothing is run. --timeout (default 60) gives up after that many seconds without a signal;\n"
    "--verbose prints the log lines on standard error. Exit code 0 with hits, 1 without.\n"
    "--device may name a recording (see capture): its first press is the signal; exit code 2\n"
    "when it holds none or cannot be read (naming its file and line), or when the device\n"
    "cannot be opened (with the reason).\n",
    RunFind};

}  // namespace velmora
