// list and show: the command table as text.
#include <ostream>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "cli/cli_context.h"
#include "cli/cli_language.h"
#include "cli/cli_text.h"
#include "command_table/command_category.h"
#include "command_table/hex_codec.h"
#include "platform/locale/cp932_codec.h"

namespace velmora {
namespace {

// A category outside 0 to 7 has no traits row and gives an empty string, so callers print a blank
// kind for such a record rather than fail.
std::string KindText(int category) {
  const CommandKindTraits* traits = KindTraitsOf(category);
  return traits ? CoreMessageUtf8(traits->ShownAs) : std::string();
}

int RunList(CliContext& context, const std::vector<std::string>& args) {
  const ParsedArgs parsed = ParseArgs(args, {}, {"tsv"});
  if (!parsed.positionals.empty())
    throw CliError("list takes no arguments");
  std::ostream& out = context.Out();
  const std::vector<TVelmoraCommands> rows = context.Rows().CopyAll();
  if (parsed.Has("tsv")) {
    for (std::size_t row = 0; row < rows.size(); ++row) {
      const TVelmoraCommands& c = rows[row];
      out << row << '\t' << int{c.Category} << '\t' << int{c.Method} << '\t' << TsvField(c.Caption)
          << '\t' << TsvField(c.Memo) << '\t' << TsvField(c.Command) << '\t' << c.Subscription
          << '\t' << TsvField(c.BeforeCommandCaption) << '\t' << TsvField(c.BeforeCommand) << '\t'
          << c.HotKey << '\t' << c.RemoteDataHash << '\n';
    }
    return 0;
  }
  std::vector<std::vector<std::string>> table{
      {"Row", "Kind", "Caption", "Command", "Sub", "Tuner", "Signal", "Memo"}};
  for (std::size_t row = 0; row < rows.size(); ++row) {
    const TVelmoraCommands& c = rows[row];
    table.push_back({std::to_string(row), KindText(c.Category), Cp932ToUtf8(c.Caption),
                     Cp932ToUtf8(c.Command), std::to_string(c.Subscription),
                     Cp932ToUtf8(c.BeforeCommandCaption), c.HasLearnedSignal() ? "learned" : "-",
                     Cp932ToUtf8(c.Memo)});
  }
  // Wide enough for every caption a scan brings; a longer text is cut rather than pushing the
  // columns after it out of line (the memo, last, is shown whole).
  constexpr int kMaxColumnWidth = 40;
  out << AlignedColumns(table, kMaxColumnWidth);
  out << rows.size() << " commands\n";
  return 0;
}

int RunShow(CliContext& context, const std::vector<std::string>& args) {
  const ParsedArgs parsed = ParseArgs(args, {}, {});
  if (parsed.positionals.size() != 1)
    throw CliError("show needs one ROW");
  // The local object is a copy, so everything printed below comes from one state of the record.
  const TVelmoraCommands c = context.RowAt(parsed.positionals[0]);
  std::ostream& out = context.Out();
  out << "Row:                  " << parsed.positionals[0] << '\n'
      << "Category:             " << int{c.Category} << ' ' << KindText(c.Category) << '\n'
      << "Method:               " << int{c.Method} << '\n'
      << "Caption:              " << Cp932ToUtf8(c.Caption) << '\n'
      << "Memo:                 " << Cp932ToUtf8(c.Memo) << '\n'
      << "Command:              " << Cp932ToUtf8(c.Command) << '\n'
      << "Subscription:         " << c.Subscription << '\n'
      << "BeforeCommandCaption: " << Cp932ToUtf8(c.BeforeCommandCaption) << '\n'
      << "BeforeCommand:        " << Cp932ToUtf8(c.BeforeCommand) << '\n'
      << "HotKey:               " << c.HotKey << '\n'
      << "IdentityKey:          " << c.IdentityKey() << '\n'
      << "RemoteDataHash:       " << c.RemoteDataHashText()
      << (c.HasLearnedSignal() ? "" : " (nothing learned)") << '\n'
      << "RemoteData:           " << HexEncode(c.RemoteData) << '\n'
      << "Bitpattern:           " << c.BitpatternText() << '\n';
  return 0;
}

}  // namespace

// A const object at namespace scope is local to its source file by default; extern makes it
// visible to the others.
extern const CliCommand kCliList{
    "list", "list [--tsv]", "the command table",
    "Prints the command table as a readable table. With --tsv, one line per record with the\n"
    "fields separated by a tab, in this order (a stable format for scripts):\n"
    "row index (from 0), Category, Method, Caption, Memo, Command, Subscription,\n"
    "BeforeCommandCaption, BeforeCommand, HotKey, RemoteDataHash.\n",
    RunList};

extern const CliCommand kCliShow{
    "show", "show ROW", "every field of one record",
    "Prints every field of the record at ROW (counted from 0), with its remote data as 480\n"
    "hexadecimal digits and its bit pattern.\n",
    RunShow};

}  // namespace velmora
