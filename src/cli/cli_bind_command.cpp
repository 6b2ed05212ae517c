// bind: a remote's file bound to the table by what its buttons' names mean, each proposal
// learned as a press of that button would be.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/cli_bind_reason.h"
#include "cli/cli_command.h"
#include "cli/cli_context.h"
#include "cli/cli_input_file.h"
#include "cli/cli_text.h"
#include "platform/locale/cp932_codec.h"
#include "remote_files/key_binding.h"
#include "remote_files/remote_file.h"

namespace velmora {
namespace {

// Plans every store before making any. The remote's file is read and parsed, its buttons are
// matched against a copy of the table's rows, and each match becomes a Binding holding either the
// signal to learn or the reason there is none. The printed table and the summary both come from
// that list. Only --yes goes on to hand the marked entries to the session and save. Rows and
// buttons are carried as indexes throughout, so the copied rows and the live table must keep the
// same order until the last signal is learned.
struct Binding {
  BindProposal Proposal;
  // Empty only when the button's signal gave no block. A row that keeps its old signal still has
  // one here, and the counts below rely on that difference.
  std::optional<RemoteDataBlock> Block;
  std::string Note;
  // True only where Block is set too: the storing loop dereferences Block after testing nothing
  // but this flag.
  bool Stores = false;
};

int RunBind(CliContext& context, const std::vector<std::string>& args) {
  const ParsedArgs parsed = ParseArgs(args, {}, {"dry-run", "yes", "force"});
  if (parsed.positionals.size() != 1)
    throw CliError("bind needs one FILE");
  const bool dryRun = parsed.Has("dry-run");
  const bool yes = parsed.Has("yes");
  const bool force = parsed.Has("force");
  // Refused before the file is opened, so contradictory switches never consume standard input.
  if (dryRun && yes)
    throw CliError("bind takes --dry-run or --yes, not both");
  const std::string& name = parsed.positionals[0];
  const std::string shown = name == "-" ? "standard input" : name;

  const RemoteFileRead read = ReadRemoteFile(
      ReadInputFile(name, kLargestRemoteFile, "larger than any remote's file (over 16 MiB)"));
  // Tested before Remote is used. The reference taken next points into `read`, which therefore has
  // to stay alive until the command ends.
  if (!read.Ok())
    throw CliError(shown + ": " + read.Error->Text() + "; nothing was stored");
  const ImportedRemote& remote = read.Remote;
  // Matching and printing work on this copy, while learning goes through context.Rows() by the
  // same index.
  const std::vector<TVelmoraCommands> rows = context.Rows().CopyAll();

  // Every signal is made before anything is stored, so that the table shows what --yes does.
  std::vector<Binding> bindings;
  for (const BindProposal& proposal : ProposeBindings(remote, rows)) {
    Binding binding{proposal, std::nullopt, {}, false};
    const ImportedSignal signal = ImportedBlock(remote.Buttons[proposal.Button]);
    // The missing signal is tested first, so such a button counts as refused even when its row has
    // a learned signal, and --force cannot turn it into a store.
    if (!signal.Block) {
      binding.Note = "no signal: " + signal.Reason;
    } else if (proposal.RowHasSignal && !force) {
      binding.Note = "learned already: kept (--force replaces it)";
      // Filled in although it will not be stored: a Block without Stores is what marks the row as
      // kept in the summary.
      binding.Block = signal.Block;
    } else {
      binding.Block = signal.Block;
      binding.Stores = true;
      if (proposal.RowHasSignal)
        binding.Note = "learned already: replaced";
    }
    bindings.push_back(std::move(binding));
  }

  std::ostream& out = context.Out();
  out << shown << ": " << RemoteFileFormatName(remote.Format)
      << (remote.Name.empty() ? "" : " \"" + remote.Name + "\"") << ", " << remote.Buttons.size()
      << " button" << (remote.Buttons.size() == 1 ? "" : "s") << '\n';
  // Leaves before the summary and the storing, so --yes saves nothing here and the exit code is 1.
  if (bindings.empty()) {
    out << "No button's name means what a row of the table does"
        << (rows.empty() ? " (the table is empty: scan the recorder first)" : "") << "\n";
    return 1;
  }
  // In a file of several remotes a button is named as learn --import takes it: REMOTE/NAME.
  bool severalRemotes = false;
  // Comparing with the first button is enough: if no button differs from it, all of them share one
  // remote.
  for (const ImportedButton& button : remote.Buttons)
    severalRemotes = severalRemotes || button.Remote != remote.Buttons.front().Remote;
  // The first entry is the heading; the notes go in the last column, whose heading is blank.
  std::vector<std::vector<std::string>> table{{"Row", "Caption", "Tuner", "Button", "Why", ""}};
  for (const Binding& binding : bindings) {
    const TVelmoraCommands& row = rows[binding.Proposal.Row];
    const ImportedButton& button = remote.Buttons[binding.Proposal.Button];
    table.push_back({std::to_string(binding.Proposal.Row), Cp932ToUtf8(row.Caption),
                     Cp932ToUtf8(row.BeforeCommandCaption),
                     severalRemotes ? button.Remote + "/" + button.Name : button.Name,
                     BindReasonText(binding.Proposal.Why, ChosenCliLanguage()), binding.Note});
  }
  constexpr int kMaxColumnWidth = 60;
  out << AlignedColumns(table, kMaxColumnWidth);

  // Each binding falls into exactly one of the three counts. Five proposals with three to store,
  // one row kept and one button without a block give "5 proposals, 1 row keeps its signal, 1
  // button gives no signal", and with --yes "; 3 signals stored".
  std::size_t storable = 0, kept = 0, refused = 0;
  for (const Binding& binding : bindings) {
    storable += binding.Stores ? 1 : 0;
    refused += binding.Block ? 0 : 1;
    kept += binding.Block && !binding.Stores ? 1 : 0;
  }
  const auto count = [](std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  std::string summary = count(bindings.size(), "proposal", "proposals");
  if (kept > 0)
    summary += ", " + count(kept, "row keeps its signal", "rows keep their signals");
  if (refused > 0)
    summary += ", " + count(refused, "button gives no signal", "buttons give no signal");
  if (!yes) {
    out << summary << "; nothing was stored"
        << (dryRun ? " (dry run)" : " (--yes stores " + std::to_string(storable) + ")") << '\n';
    return 0;
  }

  // Each signal goes in as a learned press does: the learning check writes its lines (how it
  // stands against the other learned rows) to standard error, and the file is saved once.
  context.FrontEnd().Log = CliFrontEnd::LogTarget::kErr;
  CoreSession& session = context.Session();
  // An exception thrown while learning leaves this function before the Save below.
  for (const Binding& binding : bindings) {
    if (binding.Stores)
      session.Modes().LearnSignal(context.Rows().At(binding.Proposal.Row), *binding.Block);
  }
  if (storable > 0)
    context.Save();
  out << summary << "; " << count(storable, "signal", "signals") << " stored\n";
  // Refused buttons do not hold back the others: the storable signals are already saved when 1 is
  // returned.
  return refused > 0 ? 1 : 0;
}

}  // namespace

// A const at namespace scope has internal linkage by default; `extern` lets other source files
// refer to this entry while RunBind stays private.
extern const CliCommand kCliBind{
    "bind",
    "bind FILE [--dry-run | --yes] [--force]",
    "learn a remote's buttons from its file into the rows their names mean",
    "Reads a remote's file (lircd.conf, a kernel keymap, an IR signals file or Pronto hex; FILE\n"
    "or - for standard input, see import) and proposes, by what the buttons' names mean\n"
    "(KEY_POWER, \"Power\" and \"POWER\" the power button 電源, \"Vol+\" and \"VOL_UP\" the\n"
    "viewer's volume, \"Ch+\" the current tuner's channel step, digits the tuner or channel whose\n"
    "name carries them...), which button goes to which row of the table: at most one button a\n"
    "row and one row a button, shown as a table of row, caption, tuner, button and why (in the\n"
    "language of the core's messages, see --language). Of two buttons that mean the same, the\n"
    "first in the file is proposed.\n"
    "Nothing is stored unless --yes is given (--dry-run shows the same, and says it is one).\n"
    "With --yes each proposed button's signal is learned into its row exactly as a press of\n"
    "that button would be (the learning check's lines on standard error) and the settings file\n"
    "is saved once. A row that holds a learned signal keeps it unless --force is given. A\n"
    "button whose signal gives no block is named with the reason and not stored (exit code 1);\n"
    "so is a run where no button has a meaning a row does. A file that cannot be read or is\n"
    "none of the formats is refused naming the file and line, and nothing is stored (exit code\n"
    "2).\n",
    RunBind,
    SettingsUse::kSave};

}  // namespace velmora
