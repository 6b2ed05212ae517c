#pragma once

#include <functional>
#include <string>

#include "command_table/command_table.h"
#include "execution/notifier.h"
#include "receiver/log_writer.h"
#include "session/learning_check.h"

namespace velmora {

// What a session shows its user: the program around it (the desktop window, or the
// command-line program's output). The log goes through the ILogSink part; the popups and the
// sample message of the commands through the INotifier part, handed over without waiting from
// any thread.
class ISessionFrontEnd : public ILogSink, public INotifier {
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
  // call CommandListModes::AcknowledgeFindResult() once it has been dismissed.
  virtual void ShowFindResult(const std::string& message) = 0;
  // The status model changed: paint it, and time its next tick.
  virtual void StatusChanged() = 0;
};

}  // namespace velmora
