/*
 * Reaches the recorder over one shared HTTP access: the scan fills the command table through it,
 * and page fetches and connection tests return their status. A stop works through two means, a
 * flag that the scan polls and the transport's own abort.
 */
#include "session/recorder_link.h"

#include <exception>
#include <utility>

namespace velmora {

namespace {

// The scan runs on the worker once the user has answered the reset question on the window.
class AnsweredQuestions final : public IScanQuestions {
 public:
  bool ConfirmReset() override { return true; }
};

class ProgressReport final : public IScanProgress {
 public:
  // The flag is held by reference, so a cancel set while the scan runs is seen at its next
  // StopRequested().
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

}  // namespace

AccessCredentials RecorderLink::SettingsCredentials::Credentials() const {
  const auto s = settings_.Snapshot();
  return {s->App.AccessID, s->App.AccessPassword};
}

ScanResult RecorderLink::Scan(bool reset, std::function<void(int, int)> progress) {
  // Cleared at the start, so a cancel meant for an earlier scan does not end this one.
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

PageOutcome RecorderLink::FetchPage(const std::string& url) {
  PageOutcome outcome;
  outcome.Text = http_.GetHTML(url);
  outcome.Status = http_.LastStatus();
  if (outcome.Status == 0)
    outcome.Reason = http_.LastError();
  return outcome;
}

ConnectionOutcome RecorderLink::TestConnection(const std::string& url) {
  const PageOutcome page = FetchPage(url);
  // Stricter than PageOutcome::Succeeded(): a 204 answer succeeds as a page but does not count as
  // reachable.
  return {page.Status == 200, page.Status, page.Reason};
}

void RecorderLink::Abort() {
  // The flag goes first, so a scan whose request is cut short already finds the stop requested.
  scanCancelled_ = true;
  transport_.AbortTransfers();
}

void RecorderLink::Resume() {
  transport_.ResumeTransfers();
}

}  // namespace velmora
