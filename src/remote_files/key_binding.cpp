#include "remote_files/key_binding.h"

#include <algorithm>
#include <tuple>

#include "remote_files/key_names.h"

namespace velmora {
namespace {

struct Candidate {
  std::size_t Rank = 0;  // the place of the row's kind among those its meaning names
  std::size_t Button = 0;
  std::size_t Row = 0;
  const KeyMeaning* Meaning = nullptr;
  const KeyRowChoice* Choice = nullptr;
};

BindRowFound HowFound(const KeyRowChoice& choice) {
  using Kind = KeyRowChoice::ChoiceKind;
  switch (choice.Kind) {
    case Kind::kTunerNumber:
      return BindRowFound::kByTunerNumber;
    case Kind::kChannelNumber:
      return BindRowFound::kByChannelNumber;
    case Kind::kHotKey:
      return BindRowFound::kByHotKey;
    default:
      return BindRowFound::kByCommand;
  }
}

}  // namespace

std::vector<BindProposal> ProposeBindings(const ImportedRemote& remote,
                                          const std::vector<TVelmoraCommands>& rows) {
  const KeyNameTable& names = BuiltInKeyNames();
  std::vector<Candidate> candidates;
  for (std::size_t b = 0; b < remote.Buttons.size(); ++b) {
    // A button the file gives no press of cannot be learned: a button of the same meaning
    // that can (another remote's of the file) is proposed instead.
    const KeyMeaning* meaning = names.MeaningOf(remote.Buttons[b].Name);
    if (!meaning || !remote.Buttons[b].NoSignal.empty())
      continue;
    for (std::size_t rank = 0; rank < meaning->Rows.size(); ++rank) {
      const KeyRowChoice& choice = meaning->Rows[rank];
      // Every tuner has its own 電源 and channel steps: the first tuner's are the ones meant,
      // and a fallback must not land on the second tuner's copy of a row another button took.
      // Numbers pick tuners and channels by name, each one a row of its own.
      const bool anyRow = choice.Kind == KeyRowChoice::ChoiceKind::kTunerNumber ||
                          choice.Kind == KeyRowChoice::ChoiceKind::kChannelNumber;
      for (std::size_t r = 0; r < rows.size(); ++r) {
        if (!choice.Fits(rows[r]))
          continue;
        candidates.push_back({rank, b, r, meaning, &choice});
        if (!anyRow)
          break;
      }
    }
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) {
                     return std::tie(a.Rank, a.Button, a.Row) < std::tie(b.Rank, b.Button, b.Row);
                   });

  std::vector<bool> rowTaken(rows.size()), buttonTaken(remote.Buttons.size());
  std::vector<const KeyMeaning*> meaningsTaken;
  std::vector<BindProposal> proposals;
  for (const Candidate& candidate : candidates) {
    if (rowTaken[candidate.Row] || buttonTaken[candidate.Button] ||
        std::find(meaningsTaken.begin(), meaningsTaken.end(), candidate.Meaning) !=
            meaningsTaken.end())
      continue;
    rowTaken[candidate.Row] = buttonTaken[candidate.Button] = true;
    meaningsTaken.push_back(candidate.Meaning);
    const TVelmoraCommands& row = rows[candidate.Row];
    const std::string& name = remote.Buttons[candidate.Button].Name;
    BindProposal proposal;
    proposal.Row = candidate.Row;
    proposal.Button = candidate.Button;
    proposal.Why.ButtonName = name;
    proposal.Why.Meaning = candidate.Meaning->Name;
    proposal.Why.MeaningJapanese = candidate.Meaning->JapaneseName;
    proposal.Why.How = HowFound(*candidate.Choice);
    if (proposal.Why.How == BindRowFound::kByTunerNumber ||
        proposal.Why.How == BindRowFound::kByChannelNumber)
      proposal.Why.Number = candidate.Choice->Number;
    proposal.Why.Caption = row.Caption;
    proposal.RowHasSignal = row.HasLearnedSignal();
    proposals.push_back(std::move(proposal));
  }
  std::sort(proposals.begin(), proposals.end(),
            [](const BindProposal& a, const BindProposal& b) { return a.Row < b.Row; });
  return proposals;
}

}  // namespace velmora
