#pragma once

#include <string>
#include <string_view>

#include "common/ui_dispatcher.h"
#include "receiver/log_line.h"

namespace velmora {

// Where the program's log lines end up: the log window, or standard output. Each program
// implements it once; every part of the core writes through a LogWriter to it.
class ILogSink {
 public:
  virtual ~ILogSink() = default;
  // Any thread: somebody keeps the lines ("ログ有効"). Lines nobody keeps are not formed.
  virtual bool Enabled() = 0;
  // On the user-interface thread: one whole line, "[date time] message" (code page 932).
  virtual void Append(const std::string& line) = 0;
};

// Forms log lines and hands them to the sink on the user-interface thread, waiting until the
// line has been taken (so the log shows every step before the next one begins). Safe from
// any thread.
class LogWriter {
 public:
  LogWriter(ILogSink& sink, ILogClock& clock, IUiDispatcher& ui)
      : sink_(sink), clock_(clock), ui_(ui) {}

  bool Enabled() { return sink_.Enabled(); }
  void Write(std::string_view message);
  std::string DecimalSeparator() { return clock_.DecimalSeparator(); }

 private:
  ILogSink& sink_;
  ILogClock& clock_;
  IUiDispatcher& ui_;
};

}  // namespace velmora
