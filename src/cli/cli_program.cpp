/*
 * Turns the command line into one command's run and its result into the process's exit code.
 * Options before the command name are handled first; everything after the name goes to the command
 * untouched, apart from a help request. The settings are loaded into a context just before the
 * command runs, under a lock when the command is declared as saving them. Failures travel as
 * exceptions to the outermost function, which prints them on standard error and picks exit code 2
 * for CliError and 1 for other standard exceptions.
 */
#include "cli/cli_program.h"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "cli/cli_context.h"
#include "cli/cli_language.h"
#include "platform/files/settings_store.h"

namespace velmora {
namespace {

constexpr std::string_view kProgram = "velmora-remote-cli";

// Takes the stream because the text serves two cases: asked for, it goes to standard output with
// exit code 0; shown for a missing command, it goes to standard error with exit code 2.
void PrintOverview(std::ostream& out) {
  out << "Usage: " << kProgram << " [--settings FILE] [--language ja|en] COMMAND [ARGS...]\n\n"
      << "Drives a Velmora recorder with an infrared remote control, without a window.\n\n"
      << "Commands:\n";
  // At least two blanks between a command and its summary, or a line of its own for a long
  // command, as help2man and the eye expect of a list.
  constexpr std::size_t kSummaryColumn = 34;
  for (const CliCommand& command : CliCommands()) {
    std::string synopsis(command.synopsis);
    // Both branches start the summary after 37 characters: 2 + 34 + 1 on the same line, or 36 + 1
    // blanks on the next. A synopsis of 33 characters still has two blanks after it; one of 34
    // wraps.
    if (synopsis.size() < kSummaryColumn)
      synopsis.resize(kSummaryColumn, ' ');
    else
      synopsis += "\n" + std::string(kSummaryColumn + 2, ' ');
    out << "  " << synopsis << " " << command.summary << "\n";
  }
  out << "\nOptions:\n"
      << "  --settings FILE   the settings file to use (default: velmora-remote.ini beside the\n"
      << "                    program when that folder is writable and no installation's, else\n"
      << "                    $XDG_CONFIG_HOME/velmora-remote/velmora-remote.ini)\n"
      << "  --language ja|en  the language of the messages the program's core writes (find\n"
      << "                    results, the connection test, bind's reasons, errors); default:\n"
      << "                    Japanese under a Japanese locale (LANGUAGE, LC_ALL, LC_MESSAGES,\n"
      << "                    LANG), else English\n"
      << "  --help            this text; COMMAND --help describes one command\n"
      << "  --version         the program's version\n";
}

// Names must match exactly, letter case included. Returns null for an unknown name; the pointer
// aims into the command list, so there is nothing to free.
const CliCommand* FindCommand(std::string_view name) {
  for (const CliCommand& command : CliCommands()) {
    if (command.name == name)
      return &command;
  }
  return nullptr;
}

int Run(const std::vector<std::string>& args) {
  // The locale's language is set before the options are read, so that --language can override it.
  SetCliLanguage(CliLanguageFromLocale([](const char* name) { return std::getenv(name); }));
  std::string settingsOverride;
  std::size_t i = 0;
  // The index outlives the loop: it ends on the command name, or at args.size() when there is
  // none. Options act in the order given, so a faulty one before --help is reported instead of the
  // help.
  for (; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") {
      PrintOverview(std::cout);
      return 0;
    }
    if (args[i] == "--version") {
      std::cout << kProgram << " " VELMORA_VERSION "\n";
      return 0;
    }
    if (args[i] == "--language" || args[i].rfind("--language=", 0) == 0) {
      const bool separate = args[i] == "--language";
      if (separate && i + 1 >= args.size())
        throw CliError("option --language needs ja or en");
      // "--language=" is 11 characters long, and so is "--settings=" below. The separate form
      // steps over its value with ++i, which the check above keeps in range.
      const std::string value = separate ? args[++i] : args[i].substr(11);
      const auto language = CliLanguageNamed(value);
      if (!language)
        throw CliError("option --language takes ja or en, not '" + value + "'");
      SetCliLanguage(*language);
    } else if (args[i] == "--settings") {
      if (i + 1 >= args.size())
        throw CliError("option --settings needs a file");
      settingsOverride = args[++i];
    } else if (args[i].rfind("--settings=", 0) == 0) {
      settingsOverride = args[i].substr(11);
    } else {
      // An unknown option also ends the loop and is then reported as an unknown command.
      break;
    }
  }
  if (i >= args.size()) {
    PrintOverview(std::cerr);
    return 2;
  }
  const CliCommand* command = FindCommand(args[i]);
  if (!command)
    throw CliError("unknown command '" + args[i] + "' (see --help)");
  std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
  // Looked for among all of the command's arguments and before the context exists, so a command's
  // help needs no readable settings file and takes no lock.
  for (const std::string& arg : rest) {
    if (arg == "--help" || arg == "-h") {
      std::cout << "Usage: " << kProgram << " [--settings FILE] [--language ja|en] "
                << command->synopsis << "\n\n"
                << command->help;
      return 0;
    }
  }
  CliContext context(SettingsFilePath(settingsOverride), std::cout, std::cerr);
  // The lock comes before Load: the command then changes the state it will save over, and no other
  // holder of the lock can save in between.
  if (command->settings == SettingsUse::kSave)
    context.LockSettings(kProgram);
  context.Load();
  return command->run(context, rest);
}

}  // namespace

// The CliError handler stands first so that mistakes in use get exit code 2. Its text is printed
// as it is, while other messages go through CoreMessageUtf8.
int CliMain(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    return Run(args);
  } catch (const CliError& e) {
    std::cerr << kProgram << ": " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    // Core errors carry code page 932 text.
    std::cerr << kProgram << ": " << CoreMessageUtf8(e.what()) << "\n";
    return 1;
  }
}

}  // namespace velmora
