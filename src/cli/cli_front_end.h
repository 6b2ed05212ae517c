#pragma once

#include <functional>
#include <iosfwd>
#include <mutex>
#include <string>

#include "command_table/settings.h"
#include "session/session_front_end.h"

namespace velmora {

// The command-line program's side of a session: log lines and popup texts printed, the rest
// handed to whichever command runs.
class CliFrontEnd final : public ISessionFrontEnd {
 public:
  CliFrontEnd(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

  // Where log lines go: the output (listen), the error stream (find, learn) or nowhere.
  enum class LogTarget { kOut, kErr, kNone };
  LogTarget Log = LogTarget::kOut;
  // Popups print only while the ShowPopup setting of these settings is on.
  std::function<std::shared_ptr<const velmora::Settings>()> Settings;
  // On the main thread with the result of a find pass.
  std::function<void(const std::string& message)> OnFindResult;

  // Prints one line (UTF-8) whole, whatever thread prints beside it.
  void PrintLine(const std::string& utf8, bool toErr = false);

  bool Enabled() override { return Log != LogTarget::kNone; }
  void Append(const std::string& line) override;
  void ShowLearned(const CommandPtr& record) override;
  void ShowFindResult(const std::string& message) override;
  void StatusChanged() override {}
  void ShowPopupMessage(const std::string& text) override;
  void ShowPopupProgress(int position, int max) override;
  void ShowSampleMessage(std::function<void()> dismissed) override;

 private:
  bool PopupsOn() const;

  std::ostream& out_;
  std::ostream& err_;
  std::mutex mutex_;
};

}  // namespace velmora
