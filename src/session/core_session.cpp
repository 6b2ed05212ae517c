/*
 * Wires the session's parts together and carries out the operations that span several of them.
 * Settings are read as snapshots, so a reader keeps one consistent set even if they are replaced
 * meanwhile. Commands run through the dispatcher, whose callbacks lead back to the settings, the
 * log and the status model; a match preview uses the match pass with a runner that starts nothing.
 */
#include "session/core_session.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "web/vivu_html_parser.h"

namespace velmora {

namespace {

// Runs nothing: the first record offered is the one that would run.
class DryRunner final : public ICommandRunner {
 public:
  bool RunMatchedCommand(const CommandPtr& command) override {
    First = command;
    return true;
  }
  CommandPtr First;
};

}  // namespace

// Members are built in the order the header declares them. services_ comes first, and the others
// draw on it because the parameter has been moved from.
CoreSession::CoreSession(PlatformServices services, ISessionFrontEnd& frontEnd, IUiDispatcher& ui)
    : services_(std::move(services)),
      frontEnd_(frontEnd),
      ui_(ui),
      status_(*services_.Clock),
      log_(frontEnd, *services_.LogClock, ui),
      recorder_(*services_.Http, table_, settings_),
      dispatcher_(ServicesOfDispatcher()),
      devices_(services_, ui, log_, settings_, table_),
      modes_(state_, table_, status_, settings_, log_, frontEnd),
      reception_(devices_, *services_.Clock, table_, state_, settings_, dispatcher_, ui, log_,
                 status_, modes_) {
  status_.OnChanged = [this] { frontEnd_.StatusChanged(); };
  worker_ = std::make_unique<CommandWorker>();
}

// Runs while the constructor is still initialising members, so what it hands over must be declared
// before dispatcher_.
DispatcherServices CoreSession::ServicesOfDispatcher() {
  return DispatcherServices{
      recorder_.Fetcher(), table_, *services_.WindowBus, *services_.Keys, *services_.Launcher,
      frontEnd_,
      [this] {
        // Read at each call, so a settings change takes effect without rebuilding the dispatcher.
        const auto s = settings_.Snapshot();
        return DispatchSettings{s->App.ControlAddress, s->App.ExclusiveMode, s->App.TunerShare};
      },
      [this](std::string_view message) { log_.Write(message); },
      // On the receive thread: the lamp and the tray show a matched command.
      [this] { ui_.Post([this] { status_.CommandMatched(); }); }};
}

CoreSession::~CoreSession() {
  // What the user started finishes first; its results go nowhere once the window is gone.
  worker_.reset();
}

void CoreSession::Load() {
  velmora::Settings loaded;
  services_.Storage->Load(loaded, table_);
  // Must come before the move below, which gives `loaded` away. If Load raised, neither the button
  // nor the settings in force have changed.
  reception_.PresetButton(loaded.App.EnableReceive);
  settings_.Replace(std::move(loaded));
}

void CoreSession::Save() {
  services_.Storage->Save(*settings_.Snapshot(), table_);
}

void CoreSession::RequestStop() {
  recorder_.CancelScan();
  // Reception has already been asked to stop when Abort cuts recorder requests short.
  reception_.RequestStop();
  recorder_.Abort();
}

void CoreSession::FinishStop() {
  recorder_.Resume();
}

void CoreSession::Submit(std::function<void()> job) {
  worker_->Submit(std::move(job));
}

CommandOutcome CoreSession::RunCommand(const CommandPtr& record) {
  CommandOutcome outcome;
  try {
    outcome.Ran = dispatcher_.RunCommand(record);
  } catch (const std::exception& error) {
    // Ran keeps its default of true here, so a caller must look at Error as well.
    outcome.Error = error.what();
  }
  return outcome;
}

std::size_t ConflictReport::Shadowed() const {
  return static_cast<std::size_t>(
      std::count_if(Listed.begin(), Listed.end(),
                    [](const SignalConflict& c) { return c.Kind == ConflictKind::kShadowed; }));
}

ConflictReport CoreSession::Conflicts(double marginPercent) const {
  ConflictReport report;
  report.Settings = ConflictSettingsOf(settings_.Snapshot()->App, marginPercent);
  report.Listed = FindSignalConflicts(table_, report.Settings);
  // With 5 pairs found, 2 of them tuner-shared, this stores 2 and leaves 3 listed.
  report.TunerShared = std::erase_if(
      report.Listed, [](const SignalConflict& c) { return c.Kind == ConflictKind::kTunerShared; });
  return report;
}

MatchPreview CoreSession::PreviewMatch(const RemoteDataBlock& signal, IMatchLog& log) {
  const MatchSettings settings = MatchSettingsOf(settings_.Snapshot()->App);
  DryRunner runner;
  RunMatchPass(table_, PackedPattern::From(signal), settings, runner, log);
  MatchPreview preview;
  if (runner.First) {
    preview.Row = table_.RowOf(runner.First.get());
    // The record may have left the table since the pass; the caption then stays empty.
    if (const auto copy = table_.CopyOf(runner.First))
      preview.Caption = copy->Caption;
  }
  return preview;
}

}  // namespace velmora
