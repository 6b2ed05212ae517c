// export: the learned signals of rows written as a remote's file, for other programs and
// remotes, and for import here again.
#include <algorithm>
#include <ostream>

#include "cli/cli_command.h"
#include "cli/cli_context.h"
#include "cli/cli_language.h"
#include "platform/files/settings_store.h"
#include "platform/locale/cp932_codec.h"
#include "remote_files/remote_export.h"

namespace velmora {
namespace {

constexpr const char* kProgram = "velmora-remote-cli: ";

// lircd.conf by default: the file Debian's lircd and irsend take as it is.
constexpr ExportFormat kDefaultFormat = ExportFormat::kLircdConf;

// "5" or "3-7" (both ends included), each row as other commands take one.
void AddRows(CliContext& context, const std::string& text, std::vector<std::size_t>& rows) {
  // The search starts at index 1, so a dash at the very front stays in the first bound and "-3" is
  // not split into an empty text and "3". In "3-7" the dash is found at index 1.
  const auto dash = text.find('-', 1);
  // Without a dash, find gives npos and substr takes the whole text, so "5" becomes both bounds of
  // a range of one row.
  const std::string first = text.substr(0, dash);
  const std::string last = dash == std::string::npos ? first : text.substr(dash + 1);
  // The results are dropped: the calls put both bounds through the same lookup as the ROW of
  // learn, before either is used as a number.
  context.RecordAt(first);
  context.RecordAt(last);
  const auto from = static_cast<std::size_t>(ParseCount(first, "row"));
  const auto to = static_cast<std::size_t>(ParseCount(last, "row"));
  // Equal bounds pass, so "4-4" is row 4 alone, while "7-3" is refused rather than turned round.
  if (to < from)
    throw CliError("invalid rows: '" + text + "' (the first row after the last)");
  // Rows are appended in the order the command line gives them, repeats included: "3 2-4" yields
  // 3, 2, 3, 4.
  for (std::size_t row = from; row <= to; ++row)
    rows.push_back(row);
}

// Names a row in messages, as in "row 4 (Power)". The caption is held in code page 932 and has to
// be converted before it reaches the terminal.
std::string Label(std::size_t row, const TVelmoraCommands& record) {
  return "row " + std::to_string(row) + " (" + Cp932ToUtf8(record.Caption) + ")";
}

// Works in three passes: the rows are chosen, their buttons are handed to WriteRemoteFile in one
// call, and the result is then matched back to the rows for the messages. Output comes last, so an
// error thrown earlier leaves neither a file nor text on standard output.
int RunExport(CliContext& context, const std::vector<std::string>& args) {
  const ParsedArgs parsed = ParseArgs(args, {"format", "output", "name"}, {});
  // The default goes through ExportFormatName and back through ExportFormatNamed, so it takes the
  // same path as a typed name, and formatName is filled for the closing line either way.
  const std::string formatName = parsed.Value("format", ExportFormatName(kDefaultFormat));
  const std::optional<ExportFormat> format = ExportFormatNamed(formatName);
  if (!format)
    throw CliError("unknown format '" + formatName + "' (lircd, irfile or pronto)");
  const std::string output = parsed.Value("output", "-");
  // Has tells an option given with an empty value from one left out, which falls back to "-".
  if (parsed.Has("output") && output.empty())
    throw CliError("--output needs a FILE");

  // One copy serves the choice of rows, the blocks and the labels, so an index means the same row
  // throughout the command.
  const std::vector<TVelmoraCommands> table = context.Rows().CopyAll();
  // Decides how strict the export is: rows named by the user are written all or not at all, while
  // rows found by the search below may be refused one by one.
  const bool named = !parsed.positionals.empty();
  std::vector<std::size_t> rows;
  for (const std::string& text : parsed.positionals)
    AddRows(context, text, rows);
  if (!named) {
    for (std::size_t row = 0; row < table.size(); ++row) {
      if (table[row].HasLearnedSignal())
        rows.push_back(row);
    }
  }

  // buttons[i] is built from rows[i]. The reporting loop depends on this pairing, so a row must
  // not be skipped here.
  std::vector<ExportedButton> buttons;
  for (std::size_t row : rows) {
    const TVelmoraCommands& record = table.at(row);
    const std::string caption = Cp932ToUtf8(record.Caption);
    // A row without a caption is named by its index, such as "row 4". Two rows may still give the
    // same name here, so messages about written buttons use the names that come back from the
    // writer.
    buttons.push_back(
        {caption.empty() ? "row " + std::to_string(row) : caption, record.RemoteData});
  }
  const ExportResult result =
      WriteRemoteFile(*format, parsed.Value("name", "velmora-remote"), buttons);

  // The written names follow the buttons that were not refused, in order.
  std::size_t refused = 0;
  // Index into result.Written, apart from i because refused buttons take no place there.
  std::size_t written = 0;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const std::string label = Label(rows[i], table[rows[i]]);
    // An empty reason means the button was written. The test has to agree with what
    // WriteRemoteFile left out, or the names below would belong to other rows.
    if (const std::string reason = ExportRefusalOf(buttons[i].Block); !reason.empty()) {
      context.Err() << kProgram << label << " not exported: it " << reason << "\n";
      ++refused;
      continue;
    }
    // With three buttons of which the second is refused, button 0 takes Written[0] and button 2
    // takes Written[1]. at() throws should the two lists ever get out of step.
    const std::string& name = result.Written.at(written++);
    if (std::find(result.Differing.begin(), result.Differing.end(), name) != result.Differing.end())
      context.Err() << kProgram << "warning: " << label << " is written as " << name
                    << ", but imports again as another signal than the row holds (its sending "
                       "is received so as well)\n";
  }
  // Checked after the loop, so each refused row has already been reported with its reason. For
  // "3-7" with only row 5 refused, the other four are not written either.
  if (named && refused > 0)
    throw CliError("nothing was written: " + std::to_string(refused) + " of the rows named " +
                   (refused == 1 ? "holds" : "hold") + " no signal to export");
  // Reached without ROWS when the table is empty, holds no learned signal, or had each of its
  // signals refused.
  if (result.Written.empty())
    throw CliError("nothing was written: no row holds a signal to export");

  // Only the file's text goes to standard output here, without the closing line, so that it can be
  // piped straight into another program.
  if (output == "-") {
    context.Out() << result.Text;
    return 0;
  }
  try {
    // The writer reports failure as a SettingsWriteError, whose text is a core message; it is put
    // into the chosen language and raised as the CliError used for the command's other failures.
    WriteFileAtomically(output, result.Text);
  } catch (const SettingsWriteError& e) {
    throw CliError(CoreMessageUtf8(e.what()));
  }
  // Counts the names written, so rows refused in an export without ROWS are not included.
  context.Out() << "Wrote " << result.Written.size() << " button"
                << (result.Written.size() == 1 ? "" : "s") << " to " << output << " (" << formatName
                << ")\n";
  return 0;
}

}  // namespace

// The help repeats what RunExport fixes in code: the option names, the default format and the
// default name velmora-remote. A change to one needs the other changed too.
extern const CliCommand kCliExport{
    "export", "export [--format lircd|irfile|pronto] [ROWS...] [--output FILE] [--name NAME]",
    "write learned signals as a remote's file",
    "Writes the learned signals of the rows as a remote's file that other programs and remotes\n"
    "read, and that import reads back into the same signals. ROWS are row indexes (from 0) or\n"
    "ranges such as 3-7; without ROWS every row with a learned signal is written. Each button is\n"
    "named by its row's caption (UTF-8), made valid and unique for the format.\n"
    "Formats:\n"
    "  lircd   lircd.conf (the default: lircd and irsend read it as it is): a remote of lircd's\n"
    "          own encoding for NEC, Sony, RC-5, RC-6 and AEHA codes, raw codes for the rest\n"
    "  irfile  the IR signals file: protocol, address and command for NEC, NECext, RC5, RC5X,\n"
    "          RC6, SIRC, SIRC15, SIRC20 and Kaseikyo, raw durations for the rest\n"
    "  pronto  Pronto hex, one line a button: \"NAME: 0000 006D ...\"\n"
    "--name NAME names the remote (default velmora-remote). The file goes to standard output,\n"
    "or with --output FILE into FILE, written whole or not at all.\n"
    "Only signals learned from a kernel IR receiver or a recording hold their timing: a row\n"
    "learned from the serial receiver, a row without a signal, and a row whose button sends\n"
    "more frames than its block keeps are not written, each named on standard error with the\n"
    "reason. When ROWS name such a row, nothing is written and the exit code is 2; so it is\n"
    "when no row is left to write. The file is read back as import reads it: a button whose\n"
    "signal comes back as another signal than its row holds is named with a warning.\n",
    RunExport};

}  // namespace velmora
