#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "command_table/velmora_command.h"
#include "remote_files/remote_file.h"

namespace velmora {

// A proposal to learn one button of a remote file into one row of the table, made from what
// the button's name means and what the row does.
struct BindProposal {
  std::size_t Row = 0;
  std::string ButtonName;
  // The button's place in ImportedRemote::Buttons (a file may name two buttons alike).
  std::size_t Button = 0;
  // What the name means, in the key names' words ("channel up", "digit 1").
  std::string Meaning;
  // Why this button goes to this row, for the user to judge (UTF-8).
  std::string Why;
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
