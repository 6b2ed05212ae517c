#pragma once

#include <functional>
#include <string>

#include "command_table/command_table.h"
#include "receiver/log_writer.h"
#include "session/learning_check.h"

namespace velmora {

// What a session shows its user: the program around it (the desktop window, or the
// command-line program's output). The log goes through the ILogSink part.
class ISessionFrontEnd : public ILogSink {
 public:
  // --- User-interface thread ---
  // A signal was learned into `record`: show it again (the list's selection handling). The
  // receive thread waits for this.
  virtual void ShowLearned(const CommandPtr& record) = 0;
  // Right after ShowLearned: how the signals learned into `record` since learning began
  // agree, and which learned commands the new signal shadows or is shadowed by. The log has
  // its lines already; a front end that marks rows or tells the user otherwise does so here.
  virtual void ShowLearningCheck(const CommandPtr& record, const LearningCheck& check) {
    (void)record;
    (void)check;
  }
  // A find pass is over: show `message` (code page 932) without waiting for the user, and
  // call RemoteSession::AcknowledgeFindResult() once it has been dismissed.
  virtual void ShowFindResult(const std::string& message) = 0;
  // The status model changed: paint it, and time its next tick.
  virtual void StatusChanged() = 0;

  // --- Any thread; hand over without waiting ---
  virtual void ShowPopupMessage(const std::string& text) = 0;
  virtual void ShowPopupProgress(int position, int max) = 0;
  // The sample message of the test command; call `dismissed` once it is closed.
  virtual void ShowSampleMessage(std::function<void()> dismissed) = 0;
};

}  // namespace velmora
