#pragma once

#include <memory>
#include <string>
#include <vector>

#include "command_table/command_table.h"
#include "matching/remote_data.h"
#include "receiver/log_writer.h"
#include "receiver/receive_state.h"
#include "session/conflict_marks.h"
#include "session/session_front_end.h"
#include "session/settings_holder.h"
#include "session/status_model.h"

namespace velmora {

// What learning into a record came to, once it ended.
struct LearnOutcome {
  int Learned = 0;    // signals learned
  bool Kept = false;  // the record keeps the last one; else its data is as before learning
  std::string RemoteDataHash;
};

// The command list's two modes, learning (Ctrl held on a row, or a command that asks for a
// count of signals) and find (Ctrl+F), with what follows a signal learned: the learning check,
// its log lines and the conflict marks it leaves in the list. Reception sees the modes through
// the shared receive state; everything here runs on the user-interface thread.
class CommandListModes {
 public:
  CommandListModes(ReceiveState& state, CommandTable& table, StatusModel& status,
                   const SettingsHolder& settings, LogWriter& log, ISessionFrontEnd& frontEnd)
      : state_(state),
        table_(table),
        status_(status),
        settings_(settings),
        log_(log),
        frontEnd_(frontEnd) {}
  CommandListModes(const CommandListModes&) = delete;
  CommandListModes& operator=(const CommandListModes&) = delete;

  // The flags reception shares with the modes: the learning target, find mode, a find result
  // not yet dismissed. Any thread.
  const ReceiveState& State() const { return state_; }
  // Ctrl held on a selected row: the next signals are learned into `record`. Ignored while a
  // find result is pending or learning is on already.
  void StartLearning(const CommandPtr& record);
  // Learning as a command asks for it: the next `count` signals go into `record`, one after
  // another, and learning ends by itself after the last. FinishLearning() ends it early.
  void StartLearning(const CommandPtr& record, int count);
  // Ends learning. With fewer signals than asked for (or `keep` false), the record's data is
  // put back as it was before learning began.
  LearnOutcome FinishLearning(bool keep = true);
  int LearnedCount() const { return learnedCount_; }
  // Ctrl+F: the next signal marks every command it matches. Ignored while a find result is
  // pending or find mode is on already.
  void StartFind();
  // Any key released: learning and find mode end.
  void EndModes();
  // The list lost the focus: learning ends, find mode stays.
  void ListFocusLost();
  // The user dismissed the find result.
  void AcknowledgeFindResult() { state_.FindResultPending = false; }
  // Commands the last find pass marked.
  int FindHits() const { return findHits_; }
  bool ModeKeyHeld() const { return modeKeyHeld_; }

  // A signal read apart from reception learned into `record` as reception learns one: the
  // record's data, the learned event, the learning check and its marks.
  void LearnSignal(const CommandPtr& record, const RemoteDataBlock& block);

  // The rows that a signal learned shadows or is shadowed by, marked until resolved.
  const ConflictMarks& Marks() const { return conflictMarks_; }
  // After the table or the settings changed: drops the marks resolved. True when any changed.
  bool RecheckConflictMarks();

  // Reception's reports. A signal was learned into `record` (the receive thread waits for
  // this); a find pass that marked `hits` commands ended with `message`.
  void SignalLearned(const CommandPtr& record);
  void FindPassEnded(const std::string& message, int hits);

 private:
  // One learned signal counted; the last one asked for disarms learning.
  void CountLearned();
  // After a signal was learned into `record`: the learning check, into the log and to the
  // front end.
  void CheckLearned(const CommandPtr& record);

  ReceiveState& state_;
  CommandTable& table_;
  StatusModel& status_;
  const SettingsHolder& settings_;
  LogWriter& log_;
  ISessionFrontEnd& frontEnd_;
  bool modeKeyHeld_ = false;
  // The signals learned since learning began, for the learning check.
  std::vector<RemoteDataBlock> learnedSamples_;
  // Learning as a command asked for it: the record, its data before, and the count.
  CommandPtr learningRecord_;
  RemoteDataBlock dataBeforeLearning_{};
  int learningLimit_ = 0;  // 0: until the key is released
  int learnedCount_ = 0;
  int findHits_ = 0;
  ConflictMarks conflictMarks_;
};

}  // namespace velmora
