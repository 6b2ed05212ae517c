// import: a remote's file (lircd.conf, a kernel keymap, an IR signals file, Pronto hex) read
// into its buttons, each with what learning it would store.
#include <ostream>

#include "cli/cli_command.h"
#include "cli/cli_context.h"
#include "cli/cli_input_file.h"
#include "cli/cli_remote_file.h"
#include "cli/cli_text.h"

namespace velmora {
namespace {

// No remote's description is this large.
int RunImport(CliContext& context, const std::vector<std::string>& args) {
  const ParsedArgs parsed = ParseArgs(args, {}, {"list"});
  // Exactly one FILE: both none and two are refused before anything is read.
  if (parsed.positionals.size() != 1)
    throw CliError("import needs one FILE");
  const std::string& path = parsed.positionals[0];
  // Throws on a missing or broken file, so the summary below is printed only for a file that was
  // read in full.
  const ImportedRemote remote = ReadRemoteFileAt(path);
  // signals[i] is the conversion of remote.Buttons[i]; the table further down pairs them by index.
  std::vector<ImportedSignal> signals;
  std::size_t blocks = 0;
  bool severalRemotes = false;
  for (const ImportedButton& button : remote.Buttons) {
    signals.push_back(ImportedBlock(button));
    // A button that cannot be converted still has its entry, without a Block but with a Reason, so
    // it counts as a button and not as a block.
    blocks += signals.back().Block ? 1 : 0;
    // Each button is compared with the first, and one difference is enough: remotes A, A, B turn
    // this true at the third button, and it stays true.
    severalRemotes = severalRemotes || button.Remote != remote.Buttons.front().Remote;
  }
  std::ostream& out = context.Out();
  out << path << ": " << RemoteFileFormatName(remote.Format);
  if (!remote.Name.empty())
    out << ", " << (severalRemotes ? "remotes " : "remote ") << remote.Name;
  // Reads for instance "remote tv: 3 buttons, 2 give a block", or "1 button, 1 gives a block".
  out << ": " << remote.Buttons.size() << " button" << (remote.Buttons.size() == 1 ? "" : "s")
      << ", " << blocks << (blocks == 1 ? " gives" : " give") << " a block\n";
  // The summary is printed with or without --list; the option only adds the table.
  if (!parsed.Has("list"))
    return 0;
  std::vector<std::vector<std::string>> table;
  table.push_back({"Line", "Button", "Protocol", "Code", "Block"});
  // The extra heading goes in at index 1, between Line and Button. Each row gets its cell at the
  // same index, which keeps cells under their headings.
  if (severalRemotes)
    table.front().insert(table.front().begin() + 1, "Remote");
  for (std::size_t i = 0; i < remote.Buttons.size(); ++i) {
    const ImportedButton& button = remote.Buttons[i];
    // The first cells follow the order of the headings. An empty code shows as "-" so that its
    // cell is not blank, and a button without a block carries the reason in its last cell.
    std::vector<std::string> row{std::to_string(button.Line), button.Name, button.Protocol,
                                 button.Code.empty() ? "-" : button.Code,
                                 signals[i].Block ? "yes" : "no: " + signals[i].Reason};
    if (severalRemotes)
      row.insert(row.begin() + 1, button.Remote);
    table.push_back(std::move(row));
  }
  constexpr int kMaxColumnWidth = 40;
  out << AlignedColumns(table, kMaxColumnWidth);
  return 0;
}

}  // namespace

// Shared by import and learn --import, so both refuse a file in the same words. It returns only a
// remote that was read without error.
ImportedRemote ReadRemoteFileAt(const std::string& path) {
  // The limit and the size named in the message are separate, so a change to kLargestRemoteFile
  // needs the text changed with it. As ReadInputFile does the reading, "-" stands for standard
  // input here too.
  RemoteFileRead read = ReadRemoteFile(
      ReadInputFile(path, kLargestRemoteFile, "larger than any remote's file (over 16 MiB)"));
  if (!read.Ok())
    throw CliError(path + ": " + read.Error->Text());
  // The remote is a member of a local variable, which a plain return would copy; the move hands
  // its button list over instead.
  return std::move(read.Remote);
}

// The reference points into `remote`, so the caller has to keep that object alive for as long as
// it uses the button. A name that is not found ends in a CliError, so there is no null case to
// handle.
const ImportedButton& ButtonNamed(const ImportedRemote& remote, const std::string& path,
                                  const std::string& name) {
  if (const ImportedButton* button = remote.Find(name))
    return *button;
  // The error lists names the user could have meant, up to a fixed number so that a large remote
  // does not flood the terminal.
  std::string names;
  constexpr std::size_t kNamesShown = 12;
  for (std::size_t i = 0; i < remote.Buttons.size() && i < kNamesShown; ++i)
    names += (i == 0 ? "" : ", ") + remote.Buttons[i].Name;
  // With 15 buttons, 12 names are followed by a pointer to --list and the total of 15; with
  // exactly 12 the list is complete and nothing is added.
  if (remote.Buttons.size() > kNamesShown)
    names += ", ... (import " + path + " --list shows all " +
             std::to_string(remote.Buttons.size()) + ")";
  throw CliError(path + ": no button \"" + name + "\" (it has " + names + ")");
}

// Unlike kCliLearn, this entry names no SettingsUse, in keeping with a command that stores
// nothing.
extern const CliCommand kCliImport{
    "import", "import FILE [--list]",
    "list the buttons of a remote's file (lircd.conf, keymap, IR signals, Pronto)",
    "Reads FILE, a description of a remote in one of four formats, told apart by its content:\n"
    "  lircd.conf     LIRC's remote definitions (named codes or raw_codes); every remote of\n"
    "                 the file, its buttons named REMOTE/BUTTON where several share a name\n"
    "  kernel keymap  ir-keytable's rc_keymaps/*.toml: [[protocols]] with protocol, variant\n"
    "                 and [protocols.scancodes] (nec, necx, nec32, rc5, rc5x_20, rc5_sz, rc6_0,\n"
    "                 rc6_6a_20/24/32, rc6_mce, sony12/15/20, jvc, sanyo, sharp, pulse_distance,\n"
    "                 pulse_length), or raw entries ([[protocols.raw]] keycode and raw)\n"
    "  IR signals     \"Filetype: IR signals file\": raw entries, and parsed ones of NEC,\n"
    "                 NECext, NEC42, Samsung32, RC5, RC5X, RC6, SIRC, SIRC15, SIRC20,\n"
    "                 Kaseikyo, RCA and Pioneer\n"
    "  Pronto hex     one button a line, \"NAME: CODE\" (the name may hold blanks) or\n"
    "                 \"NAME CODE\" (a name of one word), CODE in words of four hex digits:\n"
    "                 learned codes 0000 (with the frequency word) and 0100 (unmodulated),\n"
    "                 whose press is the once sequence then the repeat sequence once, and\n"
    "                 5000 (RC-5) and 5001 (RC-6 mode 0) with their system and command;\n"
    "                 empty lines and lines beginning with \"#\" are passed over\n"
    "Prints the format, the remote's name and how many of its buttons give a block (the block\n"
    "a real press of the button gives at a kernel receiver: the same conversion). --list prints\n"
    "every button: its line in the file, name, protocol, code, and whether it gives a block,\n"
    "with the reason when not. A file that is none of these, or is broken, is refused with\n"
    "exit code 2 as \"FILE: line N: what is wrong\". Nothing is stored: `learn ROW --import\n"
    "FILE --button NAME` stores one button into a row.\n",
    RunImport};

}  // namespace velmora
