#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "command_table/command_table.h"
#include "session/signal_conflicts.h"

namespace velmora {

// The learned commands that a signal just learned was found to shadow or be shadowed by,
// remembered so that the list can mark both rows until the conflict is resolved: either
// signal learned again or cleared, a record gone, or settings under which reception tells
// the two apart. Only conflicts found right after learning are marked; the conflicts command
// lists the rest. Used on one thread (the user-interface thread).
class ConflictMarks {
 public:
  // The other command of a marked pair, as `record` sees it.
  struct Partner {
    std::size_t Row = CommandTable::kNoRow;
    std::string Caption;  // code page 932
    // The partner comes first in the table: its command runs for `record`'s button. Else
    // `record` runs for the partner's button.
    bool ShadowsRecord = false;
  };

  // After a signal was learned into `record`: its former marks go, and each command it now
  // shadows or is shadowed by is marked with it. `conflicts` is the learning check's.
  void Learned(const CommandTable& table, const CommandPtr& record,
               const std::vector<SignalConflict>& conflicts);
  // Drops the pairs that no longer conflict, and brings rows and captions up to date. True
  // when anything shown changed.
  bool Recheck(const CommandTable& table, const ConflictSettings& settings);

  bool Empty() const { return pairs_.empty(); }
  std::vector<Partner> PartnersOf(const TVelmoraCommands* record) const;

 private:
  struct Pair {
    std::weak_ptr<TVelmoraCommands> Earlier;
    std::weak_ptr<TVelmoraCommands> Later;
    std::size_t EarlierRow = CommandTable::kNoRow;
    std::size_t LaterRow = CommandTable::kNoRow;
    std::string EarlierCaption;
    std::string LaterCaption;
    friend bool operator==(const Pair& a, const Pair& b) {
      return a.Earlier.lock() == b.Earlier.lock() && a.Later.lock() == b.Later.lock() &&
             a.EarlierRow == b.EarlierRow && a.LaterRow == b.LaterRow &&
             a.EarlierCaption == b.EarlierCaption && a.LaterCaption == b.LaterCaption;
    }
  };

  std::vector<Pair> pairs_;
};

}  // namespace velmora
