/*
 * Gathers the command records, each defined in the source of its own area, into one table and
 * hands it out as a read-only span. A new command needs both an extern declaration and an entry in
 * the array, and the order of the array is the order callers see.
 */
#include "cli/cli_command.h"

#include <array>

namespace velmora {

// Each command lives in the file of its area; this is the one list of them.
extern const CliCommand kCliList;
extern const CliCommand kCliShow;
extern const CliCommand kCliCompare;
extern const CliCommand kCliMatch;
extern const CliCommand kCliConflicts;
extern const CliCommand kCliGet;
extern const CliCommand kCliSet;
extern const CliCommand kCliFlashLed;
extern const CliCommand kCliSend;
extern const CliCommand kCliRun;
extern const CliCommand kCliListen;
extern const CliCommand kCliFind;
extern const CliCommand kCliLearn;
extern const CliCommand kCliImport;
extern const CliCommand kCliBind;
extern const CliCommand kCliTestConnection;
extern const CliCommand kCliFetch;
extern const CliCommand kCliScan;
extern const CliCommand kCliCapture;
extern const CliCommand kCliDevices;

std::span<const CliCommand> CliCommands() {
  // Static, so that the returned span stays valid after the call. The array copies the records on
  // the first call and takes its length from the list.
  static const std::array kCommands{
      kCliList,      kCliShow,   kCliCompare, kCliMatch,
      kCliConflicts, kCliGet,    kCliSet,     kCliFlashLed,
      kCliSend,      kCliRun,    kCliListen,  kCliFind,
      kCliLearn,     kCliImport, kCliBind,    kCliTestConnection,
      kCliFetch,     kCliScan,   kCliCapture, kCliDevices,
  };
  return kCommands;
}

}  // namespace velmora
