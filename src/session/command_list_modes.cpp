/*
 * Arms and disarms learning and find mode in the receive state shared with reception, and follows
 * up what reception reports back. A learned signal is counted, shown and then checked against the
 * table, which leaves conflict marks. Learning by count is closed with FinishLearning, which keeps
 * the new data or puts the old back; learning by a held key ends with EndModes and keeps what came
 * in.
 */
#include "session/command_list_modes.h"

#include "session/learning_check.h"
#include "session/signal_conflicts.h"

namespace velmora {

void CommandListModes::StartLearning(const CommandPtr& record) {
  if (state_.FindResultPending || !record)
    return;
  if (modeKeyHeld_ && state_.LearningTarget())
    return;  // held: the key repeats
  state_.SetLearningTarget(record);
  learnedSamples_.clear();
  learningLimit_ = 0;
  learnedCount_ = 0;
  modeKeyHeld_ = true;
  status_.LearningStarted();
}

void CommandListModes::StartLearning(const CommandPtr& record, int count) {
  if (!record)
    return;
  learningRecord_ = record;
  if (const auto before = table_.CopyOf(record))
    dataBeforeLearning_ = before->RemoteData;
  StartLearning(record);
  // Set only now, since the call above resets it to 0, which means no limit.
  learningLimit_ = count;
}

LearnOutcome CommandListModes::FinishLearning(bool keep) {
  EndModes();
  LearnOutcome outcome;
  outcome.Learned = learnedCount_;
  // With 3 signals asked for and 2 learned this is false and the old data goes back; without a
  // limit one signal is enough.
  outcome.Kept =
      keep && learnedCount_ > 0 && (learningLimit_ == 0 || learnedCount_ >= learningLimit_);
  if (learningRecord_ && !outcome.Kept)
    table_.SetRemoteData(learningRecord_, dataBeforeLearning_);
  if (const auto now = table_.CopyOf(learningRecord_))
    outcome.RemoteDataHash = now->RemoteDataHashText();
  learningRecord_.reset();
  learningLimit_ = 0;
  return outcome;
}

void CommandListModes::CountLearned() {
  ++learnedCount_;
  // The receive thread waits for this: disarming here lets no further signal in.
  if (learningLimit_ > 0 && learnedCount_ >= learningLimit_)
    state_.SetLearningTarget(nullptr);
}

void CommandListModes::StartFind() {
  if (state_.FindResultPending)
    return;
  if (modeKeyHeld_ && !state_.LearningTarget() && state_.FindMode)
    return;
  state_.FindMode = true;
  state_.SetLearningTarget(nullptr);
  table_.ClearFoundMarks();
  modeKeyHeld_ = true;
  status_.FindStarted();
}

// Leaves the count, the limit and the record alone, so FinishLearning can still judge them after
// calling this.
void CommandListModes::EndModes() {
  state_.SetLearningTarget(nullptr);
  state_.FindMode = false;
  modeKeyHeld_ = false;
  status_.ModesEnded();
}

// modeKeyHeld_ stays set, yet learning can start again because StartLearning also looks for a
// target.
void CommandListModes::ListFocusLost() {
  state_.SetLearningTarget(nullptr);
  status_.ListFocusLost();
}

void CommandListModes::SignalLearned(const CommandPtr& record) {
  CountLearned();
  status_.SignalLearned();
  frontEnd_.ShowLearned(record);
  CheckLearned(record);
}

void CommandListModes::FindPassEnded(const std::string& message, int hits) {
  findHits_ = hits;
  // The list's key-release handling ends find mode; the result stays pending until the user
  // has dismissed it.
  EndModes();
  frontEnd_.ShowFindResult(message);
}

void CommandListModes::LearnSignal(const CommandPtr& record, const RemoteDataBlock& block) {
  if (!record || !table_.CopyOf(record))
    return;
  table_.SetRemoteData(record, block);
  // Presses from an earlier learning must not be compared with this signal, so the check sees it
  // alone.
  learnedSamples_.clear();
  status_.SignalLearned();
  frontEnd_.ShowLearned(record);
  CheckLearned(record);
}

void CommandListModes::CheckLearned(const CommandPtr& record) {
  const auto learned = table_.CopyOf(record);
  if (!learned)
    return;
  // Samples pile up while one learning lasts: the third signal is checked together with the first
  // two.
  learnedSamples_.push_back(learned->RemoteData);
  const std::size_t row = table_.RowOf(record.get());
  const auto settings = settings_.Snapshot();
  // One signal against the table: fast enough for the thread that shows it.
  const LearningCheck check = CheckLearnedSignal(table_, row, learnedSamples_, settings->App);
  for (const std::string& line : LearningCheckLines(check, row, settings->App))
    log_.Write(line);
  conflictMarks_.Learned(table_, record, check.Conflicts);
  frontEnd_.ShowLearningCheck(record, check);
}

bool CommandListModes::RecheckConflictMarks() {
  if (conflictMarks_.Empty())
    return false;
  // With a margin of 0 the thresholds are not lowered.
  return conflictMarks_.Recheck(table_, ConflictSettingsOf(settings_.Snapshot()->App, 0));
}

}  // namespace velmora
