/*
 * Keeps the shadowing pairs that learning a signal brought up and finds them again from either
 * side. Learned() fills the list from the check's conflicts; Recheck() searches the table afresh
 * and keeps the pairs still shadowing, with their present order, rows and captions. The commands
 * are held by weak pointers, so a mark keeps no record alive, and PartnersOf() answers from the
 * rows and captions last stored, without asking the table.
 */
#include "session/conflict_marks.h"

#include <algorithm>
#include <map>

namespace velmora {
namespace {

const SignalConflict* FindShadowing(const std::vector<SignalConflict>& conflicts, std::size_t a,
                                    std::size_t b) {
  for (const SignalConflict& c : conflicts) {
    if (c.Kind == ConflictKind::kShadowed &&
        ((c.EarlierRow == a && c.LaterRow == b) || (c.EarlierRow == b && c.LaterRow == a))) {
      return &c;
    }
  }
  return nullptr;
}

}  // namespace

void ConflictMarks::Learned(const CommandTable& table, const CommandPtr& record,
                            const std::vector<SignalConflict>& conflicts) {
  // Done before the new conflicts are looked at, so a signal that now conflicts with nothing still
  // loses its old marks.
  std::erase_if(pairs_, [&](const Pair& p) {
    return p.Earlier.lock() == record || p.Later.lock() == record;
  });
  for (const SignalConflict& c : conflicts) {
    if (c.Kind != ConflictKind::kShadowed)
      continue;
    const CommandPtr earlier = table.At(c.EarlierRow);
    const CommandPtr later = table.At(c.LaterRow);
    if (earlier && later && (earlier == record || later == record))
      pairs_.push_back(
          {earlier, later, c.EarlierRow, c.LaterRow, c.EarlierCaption, c.LaterCaption});
  }
}

bool ConflictMarks::Recheck(const CommandTable& table, const ConflictSettings& settings) {
  if (pairs_.empty())
    return false;
  // One search per command that was learned, not per pair.
  std::map<std::size_t, std::vector<SignalConflict>> conflictsOf;
  std::vector<Pair> kept;
  for (const Pair& pair : pairs_) {
    const CommandPtr earlier = pair.Earlier.lock();
    const CommandPtr later = pair.Later.lock();
    if (!earlier || !later)
      continue;
    const std::size_t rowA = table.RowOf(earlier.get());
    const std::size_t rowB = table.RowOf(later.get());
    if (rowA == CommandTable::kNoRow || rowB == CommandTable::kNoRow)
      continue;
    // Pairs with the same later command share a search: (2, 7) and (4, 7) both use the one made
    // for row 7.
    auto found = conflictsOf.find(rowB);
    if (found == conflictsOf.end())
      found = conflictsOf.emplace(rowB, ConflictsOfRow(table, rowB, settings)).first;
    // A reset of the table may have put them the other way round.
    if (const SignalConflict* c = FindShadowing(found->second, rowA, rowB)) {
      // If the stored earlier command is now in row 8 and its partner in row 3, the conflict's
      // EarlierRow is 3, not 8: the two pointers change places to stay in step with the rows.
      const bool swapped = c->EarlierRow != rowA;
      kept.push_back({swapped ? later : earlier, swapped ? earlier : later, c->EarlierRow,
                      c->LaterRow, c->EarlierCaption, c->LaterCaption});
    }
  }
  // Rows and captions count too, so a pair that merely moved or was renamed is reported as a
  // change.
  if (kept == pairs_)
    return false;
  pairs_ = std::move(kept);
  return true;
}

std::vector<ConflictMarks::Partner> ConflictMarks::PartnersOf(
    const TVelmoraCommands* record) const {
  std::vector<Partner> partners;
  for (const Pair& pair : pairs_) {
    if (pair.Later.lock().get() == record)
      partners.push_back({pair.EarlierRow, pair.EarlierCaption, true});
    else if (pair.Earlier.lock().get() == record)
      partners.push_back({pair.LaterRow, pair.LaterCaption, false});
  }
  return partners;
}

}  // namespace velmora
