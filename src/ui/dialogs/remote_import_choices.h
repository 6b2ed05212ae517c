#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "command_table/command_table.h"
#include "matching/remote_data.h"
#include "remote_files/key_binding.h"
#include "remote_files/remote_file.h"

namespace velmora {

// One line of an import's preview: a row of the table and the button of the remote proposed
// for it, which the user may change or leave out.
struct RemoteImportLine {
  CommandPtr Record;
  std::size_t Row = 0;
  // The row as the list names it (code page 932): its caption and the command it follows
  // (a tuner's name), so that the rows of several tuners are told apart.
  std::string Caption;
  std::string BeforeCommandCaption;
  // Indexes into the remote's buttons: the one that goes into the row, and the one proposed.
  std::size_t Button = 0;
  std::size_t ProposedButton = 0;
  // Why the proposed button was proposed.
  BindReason Why;
  bool RowHasSignal = false;
  // A learned signal is only replaced when the user asks for it, and a button without a press
  // is not taken unless asked for (the store then names it).
  bool Chosen = false;
};

// A line the user chose: the button's signal goes into the record.
struct RemoteImportChoice {
  CommandPtr Record;
  std::size_t Button = 0;
};

// What the preview shows and the user decides before anything is stored: the proposals made
// for a remote's file over the rows of the table, one line each.
class RemoteImportChoices {
 public:
  RemoteImportChoices() = default;
  // `rows` are copies of the table's rows and `records` their handles, taken together.
  // Proposals for rows or buttons that are not there are dropped.
  RemoteImportChoices(ImportedRemote remote, const std::vector<BindProposal>& proposals,
                      const std::vector<TVelmoraCommands>& rows,
                      const std::vector<CommandPtr>& records);

  const ImportedRemote& Remote() const { return remote_; }
  const std::vector<RemoteImportLine>& Lines() const { return lines_; }

  void SetChosen(std::size_t line, bool chosen);
  void SetButton(std::size_t line, std::size_t button);
  // Whether the button of `line` goes into another chosen line too: both rows would then
  // answer the same press.
  bool SharesButton(std::size_t line) const;
  std::vector<RemoteImportChoice> Chosen() const;

 private:
  ImportedRemote remote_;
  std::vector<RemoteImportLine> lines_;
};

struct RemoteImportBlocks {
  struct Learned {
    CommandPtr Record;
    RemoteDataBlock Block{};
  };
  std::vector<Learned> Blocks;
  struct Refusal {
    std::size_t Button = 0;
    std::string Reason;
  };
  // The buttons whose press gives no block. While any is named, nothing of the import may be
  // stored.
  std::vector<Refusal> Refused;
};

// The blocks real presses of the chosen buttons give.
RemoteImportBlocks ConvertChoices(const ImportedRemote& remote,
                                  const std::vector<RemoteImportChoice>& choices);

}  // namespace velmora
