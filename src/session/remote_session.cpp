/*
 * Ties together the receive thread, the worker, the recorder's web access and the command table
 * for one front end. The receive loop reads its inputs from the session and reports events back to
 * it, which become status changes, front-end calls and learning checks; matched commands go to the
 * dispatcher. Settings are read as snapshots at the moment of use, so a replaced set applies from
 * the next read. Stopping takes two steps: RequestStop() cuts everything short, and FinishStop()
 * lets web transfers run again.
 */
#include "session/remote_session.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "web/vivu_html_parser.h"

namespace velmora {

namespace {

// The scan runs on the worker once the user has answered the reset question on the window.
class AnsweredQuestions final : public IScanQuestions {
 public:
  bool ConfirmReset() override { return true; }
};

class ProgressReport final : public IScanProgress {
 public:
  ProgressReport(std::function<void(int, int)> progress, const std::atomic<bool>& cancelled)
      : progress_(std::move(progress)), cancelled_(cancelled) {}
  void OnPage(int tunerIndex, int tunerCount) override {
    if (progress_)
      progress_(tunerIndex, tunerCount);
  }
  bool StopRequested() override { return cancelled_; }

 private:
  std::function<void(int, int)> progress_;
  const std::atomic<bool>& cancelled_;
};

// Runs nothing: the first record offered is the one that would run.
class DryRunner final : public ICommandRunner {
 public:
  // Each offer overwrites First, so a preview relies on the match pass ending at the true returned
  // here, which reports the command as run.
  bool RunMatchedCommand(const CommandPtr& command) override {
    First = command;
    return true;
  }
  CommandPtr First;
};

}  // namespace

// The status, log and HTTP members refer to objects owned by services_, so it has to be
// initialised before them. The dispatcher is made before the loop, which runs matched commands
// through it.
RemoteSession::RemoteSession(PlatformServices services, ISessionFrontEnd& frontEnd,
                             IUiDispatcher& ui)
    : services_(std::move(services)),
      frontEnd_(frontEnd),
      ui_(ui),
      status_(*services_.Clock),
      log_(frontEnd, *services_.LogClock, ui),
      http_(*services_.Http, *this) {
  status_.OnChanged = [this] { frontEnd_.StatusChanged(); };
  INotifier& notifier = *this;
  dispatcher_ = std::make_unique<Dispatcher>(DispatcherServices{
      http_, table_, state_, *services_.WindowBus, *services_.Keys, *services_.Launcher, notifier,
      [this] {
        // Asked through a call instead of being copied once, so the dispatcher gets the address
        // and modes from the settings as they stand.
        const auto s = settings_.Snapshot();
        return DispatchSettings{s->App.ControlAddress, s->App.ExclusiveMode, s->App.TunerShare};
      },
      [this](std::string_view message) { log_.Write(message); },
      // On the receive thread: the lamp and the tray show a matched command.
      [this] { ui_.Post([this] { status_.CommandMatched(); }); }});
  device_ = MakeDevice([this] { return ReceptionDevice(); });
  IReceiveInputs& inputs = *this;
  IReceiveEvents& events = *this;
  loop_ = std::make_unique<ReceiveLoop>(*device_, *services_.Clock, table_, state_, inputs, events,
                                        *dispatcher_, ui_, log_);
  worker_ = std::make_unique<CommandWorker>();
}

// The worker goes in the body, before any member is destroyed, so jobs still running find the
// table, dispatcher and services alive.
RemoteSession::~RemoteSession() {
  // What the user started finishes first; its results go nowhere once the window is gone.
  worker_.reset();
}

void RemoteSession::Load() {
  velmora::Settings loaded;
  services_.Storage->Load(loaded, table_);
  // Presets the button without touching the loop, and is read before `loaded` is moved into the
  // holder.
  receptionButton_ = loaded.App.EnableReceive;
  settings_.Replace(std::move(loaded));
}

void RemoteSession::Save() {
  services_.Storage->Save(*settings_.Snapshot(), table_);
}

// The results of the previous run are cleared before the thread starts; clearing them afterwards
// could wipe out an event of the new run.
void RemoteSession::StartReception(std::string deviceOverride) {
  deviceOverride_ = std::move(deviceOverride);
  inputEnded_ = false;
  openedSinceStart_ = false;
  openFailure_.reset();
  loop_->KThdComp1().Start();
}

void RemoteSession::SetReceptionButton(bool down) {
  receptionButton_ = down;
  // Released while the loop waits for a signal: the wait ends at once. The button is up
  // before the abort, so the loop takes the cut exchange for the release it is.
  if (!down)
    loop_->Abort();
}

// Only asks for the stop and returns; ReceptionRunning() tells when the thread has ended. The stop
// is requested before the abort, so the loop finds the request when its wait is cut. Web transfers
// stay aborted until FinishStop().
void RemoteSession::RequestStop() {
  scanCancelled_ = true;
  loop_->KThdComp1().RequestStop();
  loop_->Abort();
  services_.Http->AbortTransfers();
}

bool RemoteSession::ReceptionRunning() {
  // The loop does not end while the device still waits for something of its own.
  return loop_->KThdComp1().Running();
}

void RemoteSession::FinishStop() {
  services_.Http->ResumeTransfers();
}

// Arms learning with no limit on the number of signals. Nothing happens without a record or while
// a find result still waits to be dismissed.
void RemoteSession::StartLearning(const CommandPtr& record) {
  if (state_.FindResultPending || !record)
    return;
  if (modeKeyHeld_ && state_.LearningTarget())
    return;  // held: the key repeats
  state_.SetLearningTarget(record);
  // Samples are compared with one another, so those of an earlier learning must not remain.
  learnedSamples_.clear();
  learningLimit_ = 0;
  learnedCount_ = 0;
  modeKeyHeld_ = true;
  status_.LearningStarted();
}

void RemoteSession::StartLearning(const CommandPtr& record, int count) {
  if (!record)
    return;
  learningRecord_ = record;
  // Kept so that FinishLearning() can put the old signal back if the new one is not kept.
  if (const auto before = table_.CopyOf(record))
    dataBeforeLearning_ = before->RemoteData;
  StartLearning(record);
  // Set after the call above, which resets the limit to 0.
  learningLimit_ = count;
}

// Ends a learning and settles whether its signals stay. With a limit of 3 and 2 signals learned,
// nothing is kept even if `keep` is true; with no limit, one signal is enough.
LearnOutcome RemoteSession::FinishLearning(bool keep) {
  // Disarms first, so that learning is off before the count is judged and the old data possibly
  // restored.
  EndModes();
  LearnOutcome outcome;
  outcome.Learned = learnedCount_;
  outcome.Kept =
      keep && learnedCount_ > 0 && (learningLimit_ == 0 || learnedCount_ >= learningLimit_);
  // learningRecord_ is set by the StartLearning() that takes a count; after the other one alone
  // there is no saved data, and what was learned stays in the table.
  if (learningRecord_ && !outcome.Kept)
    table_.SetRemoteData(learningRecord_, dataBeforeLearning_);
  // Read after the possible restore, so the hash describes the data the record holds now.
  if (const auto now = table_.CopyOf(learningRecord_))
    outcome.RemoteDataHash = now->RemoteDataHashText();
  learningRecord_.reset();
  learningLimit_ = 0;
  return outcome;
}

// Counts one learned signal and disarms at the limit: with a limit of 3, the third does it. With
// limit 0 the target stays armed until the mode is ended elsewhere.
void RemoteSession::CountLearned() {
  ++learnedCount_;
  // The receive thread waits for this: disarming here lets no further signal in.
  if (learningLimit_ > 0 && learnedCount_ >= learningLimit_)
    state_.SetLearningTarget(nullptr);
}

void RemoteSession::StartFind() {
  if (state_.FindResultPending)
    return;
  // The same guard as in StartLearning(): a repeating key must not clear the marks again and
  // restart find mode.
  if (modeKeyHeld_ && !state_.LearningTarget() && state_.FindMode)
    return;
  state_.FindMode = true;
  // Finding and learning exclude each other, so a target still armed is dropped.
  state_.SetLearningTarget(nullptr);
  table_.ClearFoundMarks();
  modeKeyHeld_ = true;
  status_.FindStarted();
}

// Ends whichever mode is on. FindResultPending is left alone, so a result still on show goes on
// blocking new modes.
void RemoteSession::EndModes() {
  state_.SetLearningTarget(nullptr);
  state_.FindMode = false;
  modeKeyHeld_ = false;
  status_.ModesEnded();
}

// Drops the learning target only; unlike EndModes(), it leaves find mode and the held-key flag as
// they are.
void RemoteSession::ListFocusLost() {
  state_.SetLearningTarget(nullptr);
  status_.ListFocusLost();
}

void RemoteSession::Submit(std::function<void()> job) {
  worker_->Submit(std::move(job));
}

// An exception from the dispatcher ends here as Error text, so a failing command does not throw
// into the worker's job.
CommandOutcome RemoteSession::RunCommand(const CommandPtr& record) {
  CommandOutcome outcome;
  try {
    outcome.Ran = dispatcher_->RunCommand(record);
  } catch (const std::exception& error) {
    outcome.Error = error.what();
  }
  return outcome;
}

ScanResult RemoteSession::Scan(bool reset, std::function<void(int, int)> progress) {
  // A cancel left over from an earlier scan or stop must not end this one.
  scanCancelled_ = false;
  AnsweredQuestions questions;
  ProgressReport report(std::move(progress), scanCancelled_);
  ScanResult result;
  try {
    result = CommandScan(http_, table_, questions, &report)
                 .Run(settings_.Snapshot()->App.ControlAddress, reset);
  } catch (const std::exception& error) {
    result.Error = error.what();
  }
  return result;
}

PageOutcome RemoteSession::FetchPage(const std::string& url) {
  PageOutcome outcome;
  outcome.Text = http_.GetHTML(url);
  // The status belongs to the last request, so it is read straight after it. Status 0 means that
  // no answer came, and then the transport's reason is added.
  outcome.Status = http_.LastStatus();
  if (outcome.Status == 0)
    outcome.Reason = http_.LastError();
  return outcome;
}

ConnectionOutcome RemoteSession::TestConnection(const std::string& url) {
  const PageOutcome page = FetchPage(url);
  return {page.Status == 200, page.Status, page.Reason};
}

std::size_t ConflictReport::Shadowed() const {
  return static_cast<std::size_t>(
      std::count_if(Listed.begin(), Listed.end(),
                    [](const SignalConflict& c) { return c.Kind == ConflictKind::kShadowed; }));
}

ConflictReport RemoteSession::Conflicts(double marginPercent) const {
  ConflictReport report;
  report.Settings = ConflictSettingsOf(settings_.Snapshot()->App, marginPercent);
  report.Listed = FindSignalConflicts(table_, report.Settings);
  // Conflicts shared between tuners are taken out of the list and only counted: of five found with
  // two of that kind, Listed keeps three and TunerShared is 2.
  report.TunerShared = std::erase_if(
      report.Listed, [](const SignalConflict& c) { return c.Kind == ConflictKind::kTunerShared; });
  return report;
}

// Runs a match pass over the table with a runner that executes nothing, so the log and the
// decision can be seen without side effects from commands. Without a match the preview keeps its
// defaults.
MatchPreview RemoteSession::PreviewMatch(const RemoteDataBlock& signal, IMatchLog& log) {
  const MatchSettings settings = MatchSettingsOf(settings_.Snapshot()->App);
  DryRunner runner;
  RunMatchPass(table_, PackedPattern::From(signal), settings, runner, log);
  MatchPreview preview;
  if (runner.First) {
    // The record is looked up again by identity; if the table gives no copy of it, the caption
    // stays empty.
    preview.Row = table_.RowOf(runner.First.get());
    if (const auto copy = table_.CopyOf(runner.First))
      preview.Caption = copy->Caption;
  }
  return preview;
}

ReceiveSettings RemoteSession::CurrentReceiveSettings() {
  const auto s = settings_.Snapshot();
  return {s->App.MatchLength, s->App.MatchThreshold, s->App.SafeMatch, s->App.SafeMatchThreshold,
          s->App.ResvThrough};
}

void RemoteSession::OnReceiveEvent(const ReceiveEvent& event) {
  using Kind = ReceiveEvent::Kind;
  switch (event.What) {
    case Kind::kPortOpened:
      openedSinceStart_ = true;
      status_.PortOpened();
      break;
    case Kind::kPortOpenFailed:
      // Keeps the first failure, and only while this run has not opened the port yet: later
      // retries do not overwrite it. The status model still hears of each one.
      if (!openedSinceStart_ && !openFailure_)
        openFailure_ = event.Reason;
      status_.PortOpenFailed(event.Reason);
      break;
    case Kind::kPortClosed:
      status_.PortClosed();
      break;
    case Kind::kInputEnded:
      // The closing has been shown; nothing more comes from this device.
      inputEnded_ = true;
      break;
    case Kind::kPassingOver:
      status_.PassingOver(event.Interval);
      break;
    case Kind::kSignalLearned:
      // Counting comes before anything is shown, so a learning that has reached its limit is
      // already disarmed when the front end hears of the signal.
      CountLearned();
      status_.SignalLearned();
      frontEnd_.ShowLearned(event.Record);
      CheckLearned(event.Record);
      break;
    case Kind::kMatchingStarted:
      status_.MatchingStarted();
      break;
    case Kind::kSafeMatch:
      status_.SafeMatch();
      break;
    case Kind::kNoMatch:
      status_.NoMatch();
      break;
    case Kind::kFindPassEnded:
      // The list's key-release handling ends find mode; the result stays pending until the
      // user has dismissed it.
      EndModes();
      frontEnd_.ShowFindResult(event.Message);
      break;
  }
}

void RemoteSession::ShowPopupMessage(const std::string& text) {
  frontEnd_.ShowPopupMessage(text);
}

void RemoteSession::ShowPopupProgress(int position, int max) {
  frontEnd_.ShowPopupProgress(position, max);
}

void RemoteSession::ShowSampleMessage(std::function<void()> dismissed) {
  frontEnd_.ShowSampleMessage(std::move(dismissed));
}

// Called by the HTTP access, which holds the session as its provider; changed credentials
// therefore need no new HTTP object.
AccessCredentials RemoteSession::Credentials() const {
  const auto s = settings_.Snapshot();
  return {s->App.AccessID, s->App.AccessPassword};
}

// Checks a signal just learned against the earlier samples and the other commands. The new data is
// appended first, because the check takes the last sample as the command's present signal. Log,
// conflict marks and front end then get the same result.
void RemoteSession::CheckLearned(const CommandPtr& record) {
  const auto learned = table_.CopyOf(record);
  if (!learned)
    return;
  learnedSamples_.push_back(learned->RemoteData);
  const std::size_t row = table_.RowOf(record.get());
  const auto settings = settings_.Snapshot();
  // One signal against the table: fast enough for the thread that shows it.
  const LearningCheck check = CheckLearnedSignal(table_, row, learnedSamples_, settings->App);
  for (const std::string& line : LearningCheckLines(check, row, settings->App))
    log_.Write(line);
  // The marks are updated before the front end is told, so a list redrawn from that call shows the
  // new state.
  conflictMarks_.Learned(table_, record, check.Conflicts);
  frontEnd_.ShowLearningCheck(record, check);
}

bool RemoteSession::RecheckConflictMarks() {
  // With no marks there is nothing to recheck, and the table is not searched.
  if (conflictMarks_.Empty())
    return false;
  // Rechecks with a margin of 0 per cent.
  return conflictMarks_.Recheck(table_, ConflictSettingsOf(settings_.Snapshot()->App, 0));
}

std::string RemoteSession::DevicePath(const std::string& serialDevice) const {
  // An empty setting stays empty and never reaches the converter; without a converter the text is
  // used unchanged.
  if (serialDevice.empty())
    return {};
  return services_.DevicePath ? services_.DevicePath(serialDevice) : serialDevice;
}

}  // namespace velmora
