// scan: builds the command table from the recorder's pages, as the button "コマンドスキャン" does.
#include <ostream>

#include "cli/cli_command.h"
#include "cli/cli_context.h"
#include "cli/cli_language.h"
#include "cli/cli_web.h"
#include "common/core_texts.h"
#include "platform/locale/cp932_codec.h"
#include "web/command_scan.h"

namespace velmora {
namespace {

// The tokenizer names the rest of the page after the fault; at the end of the page that rest is
// empty, and the message alone would end in mid-sentence.
bool EndsInsideATag(std::string_view message) {
  // Compares with the text in front of the "%s", which is what remains when the inserted part is
  // empty. The message must be the core's own, before CoreMessageUtf8 has converted or translated
  // it, or the comparison fails.
  return message == kTextHtmlParseFailed.substr(0, kTextHtmlParseFailed.find("%s"));
}

// Scans, saves, and only then reports page failures, so that a partly failed scan keeps what it
// registered. The one path after the scan that skips the save is a reset that was not carried out.
int RunScan(CliContext& context, const std::vector<std::string>& args) {
  const ParsedArgs parsed = ParseArgs(args, {}, {"reset", "yes"});
  if (!parsed.positionals.empty())
    throw CliError("scan takes no arguments");
  // The setting alone can ask for a reset, so the confirmation is tied to the combined value and
  // not just to the option. A plain "scan" is refused too when ResetCommands is on.
  const bool reset = parsed.Has("reset") || context.CurrentSettings()->App.ResetCommands;
  if (reset && !parsed.Has("yes")) {
    // Thrown before the recorder is contacted, so a refused reset has no effect; as a CliError it
    // gives exit code 2. The text names whichever of the two asked for the reset, the option
    // first.
    throw CliError(
        std::string(parsed.Has("reset") ? "--reset" : "the ResetCommands setting") +
        " clears every command with its learned signal, memo and hot key before the scan; "
        "add --yes to go on");
  }

  // The desktop program asks before a reset clears the table; a script has said yes above.
  const std::string address = context.CurrentSettings()->App.ControlAddress;
  // The address is copied before this call, so the report below names the one in force when the
  // scan began.
  const ScanResult result = context.Session().Recorder().Scan(reset);
  std::ostream& err = context.Err();
  if (result.ResetNotDone) {
    // Taking the first entry relies on ResetNotDone coming with at least one failed page; front()
    // on an empty list is undefined.
    const ScanPageFailure& failure = result.FailedPages.front();
    err << "velmora-remote-cli: scan: "
        << NoPageText(Cp932ToUtf8(failure.Url), failure.Status, failure.Reason)
        << "; the table was not reset and nothing was changed\n";
    // Leaves before the save, so the settings file stays as it was.
    return 1;
  }

  std::ostream& out = context.Out();
  // The summary goes to standard output and the failures to standard error, so the counts can be
  // read apart from the complaints. The last count is that of the whole table, not just of this
  // scan.
  out << "Scanned " << Cp932ToUtf8(address) << (reset ? " (table cleared first)" : "") << "\n"
      << "  tuners:          " << result.TunersFound << "\n"
      << "  channels:        " << result.ChannelsRegistered << "\n"
      << "  records added:   " << result.RecordsAdded << "\n"
      << "  records merged:  " << result.RecordsMerged << "\n"
      << "  commands now:    " << context.Rows().Count() << "\n";
  // What was registered stays, also when a page could not be read: save it either way.
  context.Save();
  // These pages did not stop the scan, so there may be several, and an error that did stop it may
  // follow below.
  for (const ScanPageFailure& failure : result.FailedPages) {
    err << "velmora-remote-cli: scan: "
        << NoPageText(Cp932ToUtf8(failure.Url), failure.Status, failure.Reason) << "\n";
  }
  // At most one such error exists, since it ends the scan. The untouched text goes to
  // EndsInsideATag and the converted one to the output.
  if (result.Error) {
    err << "velmora-remote-cli: scan stopped at " << Cp932ToUtf8(result.ErrorUrl) << ": "
        << CoreMessageUtf8(*result.Error)
        << (EndsInsideATag(*result.Error) ? " (the page ends inside a tag)" : "") << "\n";
  }
  // Exit code 1 means incomplete here, not undone: the table has already been saved.
  if (result.Error || !result.FailedPages.empty())
    return 1;
  // Finding no tuner is a warning with exit code 0, as the pages themselves were read without
  // failure.
  if (result.TunersFound == 0) {
    err << "velmora-remote-cli: scan: no tuner found at " << Cp932ToUtf8(address) << "\n";
  }
  return 0;
}

}  // namespace

// Declared as saving, so the settings file is locked from before loading until the save. The lock
// is held while the recorder's pages are fetched, and other commands that save are refused
// meanwhile.
extern const CliCommand kCliScan{
    "scan",
    "scan [--reset --yes]",
    "build the command table from the recorder's pages",
    "Reads the recorder's tuner list and each tuner's page under the control address (the\n"
    "ControlAddress setting) and registers one command per tuner, per tuner button, channel\n"
    "step and channel, then the global step and viewer commands and ten command-line and ten\n"
    "hot-key slots. A command the table already holds (same kind, action and tuner) is updated\n"
    "in place and keeps its learned signal, memo and hot key; new commands are appended.\n"
    "Prints how many tuners, channels, added and merged records the scan gave, and saves the\n"
    "settings file.\n\n"
    "  --reset   clear the table first (so does the ResetCommands setting); every learned\n"
    "            signal, memo and hot key is lost, so it needs --yes as well\n"
    "  --yes     confirm the reset\n\n"
    "Exits 1, naming the page and why, when a page gave no answer or an error status (the\n"
    "scan then reads it as an empty page and goes on) or could not be read, which ends the\n"
    "scan (\"HTMLの解析に失敗しました:...\", in English \"Could not read the HTML: ...\"); the\n"
    "commands registered until then are kept and\n"
    "saved. A reset clears the table only once the recorder has sent its tuner list: when it\n"
    "cannot, nothing is changed and the exit code is 1. Exits 2 when a reset is asked for\n"
    "without --yes; nothing is fetched or changed then.\n",
    RunScan,
    SettingsUse::kSave};

}  // namespace velmora
