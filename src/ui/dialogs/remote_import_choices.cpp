/*
 * Turns the proposals for an imported remote into preview lines, keeps the user's changes to them
 * and converts the chosen ones into signal blocks. The constructor fixes the set of lines; later
 * calls address them by index and ignore an index out of range. Chosen yields the list for
 * ConvertChoices, which needs the same remote, as a choice names its button by position.
 */
#include "ui/dialogs/remote_import_choices.h"

#include <utility>

namespace velmora {

RemoteImportChoices::RemoteImportChoices(ImportedRemote remote,
                                         const std::vector<BindProposal>& proposals,
                                         const std::vector<TVelmoraCommands>& rows,
                                         const std::vector<CommandPtr>& records)
    : remote_(std::move(remote)) {
  for (const BindProposal& proposal : proposals) {
    // Both lists are checked, since the row and its handle are taken from the same index.
    if (proposal.Row >= rows.size() || proposal.Row >= records.size())
      continue;
    // The proposal's place when it holds the name (a file may name two buttons alike), else
    // the button of that name.
    const bool placed = proposal.Button < remote_.Buttons.size() &&
                        remote_.Buttons[proposal.Button].Name == proposal.Why.ButtonName;
    const ImportedButton* button =
        placed ? &remote_.Buttons[proposal.Button] : remote_.Find(proposal.Why.ButtonName);
    if (!button)
      continue;
    const TVelmoraCommands& row = rows[proposal.Row];
    RemoteImportLine line;
    line.Record = records[proposal.Row];
    line.Row = proposal.Row;
    line.Caption = row.Caption;
    line.BeforeCommandCaption = row.BeforeCommandCaption;
    // An index, unlike the pointer, stays valid when this object is copied or moved. The
    // subtraction requires that Find returns an element of remote_.Buttons.
    line.Button = static_cast<std::size_t>(button - remote_.Buttons.data());
    line.ProposedButton = line.Button;
    line.Why = proposal.Why;
    // The table's own word over the proposal's: the row may have learned since.
    line.RowHasSignal = proposal.RowHasSignal || row.HasLearnedSignal();
    // A button the file gives no press of is shown, but left out.
    line.Chosen = !line.RowHasSignal && button->NoSignal.empty();
    lines_.push_back(std::move(line));
  }
}

void RemoteImportChoices::SetChosen(std::size_t line, bool chosen) {
  if (line < lines_.size())
    lines_[line].Chosen = chosen;
}

void RemoteImportChoices::SetButton(std::size_t line, std::size_t button) {
  if (line < lines_.size() && button < remote_.Buttons.size())
    lines_[line].Button = button;
}

bool RemoteImportChoices::SharesButton(std::size_t line) const {
  if (line >= lines_.size() || !lines_[line].Chosen)
    return false;
  for (std::size_t other = 0; other < lines_.size(); ++other) {
    if (other != line && lines_[other].Chosen && lines_[other].Button == lines_[line].Button)
      return true;
  }
  return false;
}

std::vector<RemoteImportChoice> RemoteImportChoices::Chosen() const {
  std::vector<RemoteImportChoice> chosen;
  for (const RemoteImportLine& line : lines_) {
    if (line.Chosen)
      chosen.push_back({line.Record, line.Button});
  }
  return chosen;
}

RemoteImportBlocks ConvertChoices(const ImportedRemote& remote,
                                  const std::vector<RemoteImportChoice>& choices) {
  RemoteImportBlocks converted;
  for (const RemoteImportChoice& choice : choices) {
    if (choice.Button >= remote.Buttons.size())
      continue;
    const ImportedSignal signal = ImportedBlock(remote.Buttons[choice.Button]);
    if (signal.Block) {
      converted.Blocks.push_back({choice.Record, *signal.Block});
      continue;
    }
    // The loop goes on after a refusal, so one pass names all refused buttons; a button chosen for
    // two rows is listed twice.
    converted.Refused.push_back({choice.Button, signal.Reason});
  }
  return converted;
}

}  // namespace velmora
