// get and set: one value of "@AppData" or "@Popup" by its key in the settings file.
#include <iostream>
#include <string>

#include "cli/cli_command.h"
#include "cli/cli_context.h"
#include "command_table/settings_fields.h"
#include "platform/locale/cp932_codec.h"

namespace velmora {
namespace {

// The phrases are worded to stand before "expected" in RunSet's message, as in "a boolean (1 or 0)
// expected".
std::string_view TypeName(FieldType type) {
  switch (type) {
    case FieldType::kText:
    case FieldType::kPassword:
      return "a text";
    case FieldType::kInteger:
      return "an integer (decimal, or hexadecimal after $ or 0x)";
    case FieldType::kLowByte:
      return "an integer (only its low 8 bits are kept)";
    case FieldType::kBoolean:
      return "a boolean (1 or 0)";
    case FieldType::kReal:
      return "a decimal number";
    case FieldType::kColour:
      // Blue is the highest of the three bytes, so pure red is 0x000000FF and pure blue
      // 0x00FF0000, the reverse of the order used on web pages.
      return "a colour (0x00BBGGRR, or 0xFF0000nn for a system colour)";
    case FieldType::kBytes:
      return "hexadecimal bytes";
  }
  // Reached just by a value outside the cases. Without a default label, a compiler can warn when a
  // new field type is not handled above.
  return "a value";
}

// Gives the setting or throws, so callers need no test of their own. The full list of keys is
// built only on failure, to help with a misspelt one.
SettingRef FindOrFail(std::string_view key) {
  if (const auto setting = FindSetting(key))
    return *setting;
  std::string known;
  for (const SettingRef& setting : AllSettings()) {
    known += known.empty() ? "" : ", ";
    known += setting.Key();
  }
  throw CliError("unknown setting '" + std::string(key) + "'; the settings are: " + known);
}

// The password is never shown, only whether there is one.
std::string ShownValue(const SettingRef& setting, const Settings& settings) {
  // The one place where get turns a value into text, for a single key as for the whole list, so
  // hiding the password here covers both. Other values are converted from code page 932.
  const std::string value = setting.ValueText(settings);
  if (setting.Type() == FieldType::kPassword)
    return value.empty() ? "(empty)" : "(set)";
  return Cp932ToUtf8(value);
}

int RunGet(CliContext& context, const std::vector<std::string>& args) {
  const ParsedArgs parsed = ParseArgs(args, {}, {});
  if (parsed.positionals.size() > 1)
    throw CliError("get takes at most one KEY");
  // One snapshot serves the whole listing, so the values belong together. It must stay in scope
  // because settings refers into it.
  const auto snapshot = context.CurrentSettings();
  const Settings& settings = *snapshot;
  if (parsed.positionals.empty()) {
    for (const SettingRef& setting : AllSettings()) {
      context.Out() << setting.section << ' ' << setting.Key() << '='
                    << ShownValue(setting, settings) << '\n';
    }
    return 0;
  }
  // A single value is printed without section or key, ready for use in a script. An unknown key
  // throws before anything is written.
  context.Out() << ShownValue(FindOrFail(parsed.positionals[0]), settings) << '\n';
  return 0;
}

// A password given as "-" comes from the first line of standard input, so that it stays out
// of the shell's history and the process list.
std::string PasswordFromStdin() {
  // At the end of input the line stays empty, which gives an empty password and not an error.
  std::string line;
  std::getline(std::cin, line);
  // getline removes the line feed but not the carriage return of a CRLF ending, which would
  // otherwise become part of the password.
  if (!line.empty() && line.back() == '\r')
    line.pop_back();
  return line;
}

// Checks run from the key to the value, and the file is written last, so a failure in any of them
// leaves it unchanged.
int RunSet(CliContext& context, const std::vector<std::string>& args) {
  const ParsedArgs parsed = ParseArgs(args, {}, {});
  if (parsed.positionals.size() != 2)
    throw CliError("set needs a KEY and a VALUE");
  const SettingRef setting = FindOrFail(parsed.positionals[0]);
  const bool secret = setting.Type() == FieldType::kPassword;
  std::string value = parsed.positionals[1];
  // For other types "-" is an ordinary value. A password that is itself "-" can be given through
  // standard input.
  if (secret && value == "-")
    value = PasswordFromStdin();
  // Tested on the UTF-8 text before it is converted, since the settings are stored in code page
  // 932 and a character without a place there would be lost.
  if (!IsCp932Representable(value)) {
    throw CliError("the value of " + std::string(setting.Key()) +
                   " holds characters that code page 932 cannot store");
  }
  // The lambda reports through this variable, which is read right after the call, so the update
  // has to be carried out before UpdateSettings returns.
  bool valid = false;
  context.UpdateSettings(
      [&](Settings& settings) { valid = setting.ParseValue(settings, Utf8ToCp932(value)); });
  // Throwing here comes before Save, so a value that does not parse never reaches the file.
  if (!valid) {
    throw CliError("invalid value '" + value + "' for " + std::string(setting.Key()) + ": " +
                   std::string(TypeName(setting.Type())) + " expected");
  }
  context.Save();
  return 0;
}

}  // namespace

// Reads the settings and never saves them, so it is declared without a lock and works while listen
// is running.
extern const CliCommand kCliGet{
    "get", "get [KEY]", "one setting, or all of them",
    "Prints the value of the setting KEY of the \"@AppData\" or \"@Popup\" section of the\n"
    "settings file (the key in any letter case). Without KEY, prints every setting as\n"
    "\"SECTION KEY=VALUE\". The access password is never printed: it shows as \"(set)\" or\n"
    "\"(empty)\".\n",
    RunGet};

// The lock that kSave asks for is taken before the file is loaded, so the other settings written
// back with the changed one are current.
extern const CliCommand kCliSet{
    "set",
    "set KEY VALUE",
    "change one setting and save the file",
    "Changes the setting KEY (see get) to VALUE and saves the settings file. Integers are\n"
    "decimal or hexadecimal after $ or 0x, booleans 1 or 0, numbers use \".\" as the decimal\n"
    "point, colours are 32-bit values (0x00BBGGRR). For AccessPassword, a VALUE of \"-\"\n"
    "reads the password from the first line of standard input, so that it does not land in\n"
    "the shell's history.\n",
    RunSet,
    SettingsUse::kSave};

}  // namespace velmora
