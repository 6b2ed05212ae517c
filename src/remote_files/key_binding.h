#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "command_table/velmora_command.h"
#include "remote_files/remote_file.h"

namespace velmora {

// How a proposal's row was found among the rows its meaning names.
enum class BindRowFound {
  kByCommand,        // the row does it (its caption says what)
  kByHotKey,         // a hot key row that presses the key
  kByTunerNumber,    // a tuner select row whose tuner's name carries the number
  kByChannelNumber,  // a channel row whose name carries the number
};

// Why a button goes to a row, in its parts: each front end says it in the language it speaks.
struct BindReason {
  // The button's name as the file spells it.
  std::string ButtonName;
  // What the name means, in the key names' words: English ("channel up") and Japanese (UTF-8).
  std::string Meaning;
  std::string MeaningJapanese;
  BindRowFound How = BindRowFound::kByCommand;
  // The number the tuner's or channel's name carries (kByTunerNumber, kByChannelNumber).
  std::int32_t Number = 0;
  // The row's caption as the table keeps it (code page 932).
  std::string Caption;
};

// A proposal to learn one button of a remote file into one row of the table, made from what
// the button's name means and what the row does.
struct BindProposal {
  std::size_t Row = 0;
  // The button's place in ImportedRemote::Buttons (a file may name two buttons alike).
  std::size_t Button = 0;
  // Why this button goes to this row, for the user to judge: its name and meaning among it.
  BindReason Why;
  // The row holds a learned signal already: storing needs the user's leave (--force).
  bool RowHasSignal = false;
};

// At most one proposal per row and per button, in the order of the rows. A meaning goes to
// one row: of two buttons that mean the same the first in the file is proposed. Where two
// meanings want one row, the row that a meaning names first wins over one it names as a
// fallback, then the earlier button. Buttons the file gives no press of are left out.
std::vector<BindProposal> ProposeBindings(const ImportedRemote& remote,
                                          const std::vector<TVelmoraCommands>& rows);

}  // namespace velmora
