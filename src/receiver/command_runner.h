#pragma once

#include "command_table/command_table.h"

namespace velmora {

// What the receive loop hands a matched record to: the command dispatcher.
class ICommandRunner {
 public:
  virtual ~ICommandRunner() = default;
  // Called on the receive thread for a record whose signal matched, in table order. True
  // means the command ran and matching ends; false means it was not run (it belongs to
  // another tuner) and matching goes on. It lights the receive lamp orange and shows tray
  // image 3 itself, and may lock the table; the loop never calls it with the table locked.
  virtual bool RunMatchedCommand(const CommandPtr& command) = 0;
  // Called instead of RunMatchedCommand for a match that is only marked (a find pass): the
  // lamp and the tray show it all the same. Same thread and lock as RunMatchedCommand.
  virtual void ShowMatched(const CommandPtr& command) { (void)command; }
};

}  // namespace velmora
