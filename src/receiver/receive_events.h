#pragma once

#include <cstdint>
#include <string>

#include "command_table/command_table.h"
#include "matching/match_defaults.h"

namespace velmora {

// The settings the receive loop reads, each when it is used (so a change made in the options
// dialog applies from the next use on).
struct ReceiveSettings {
  std::int32_t MatchLength = kDefaultMatchLength;
  double MatchThreshold = kDefaultMatchThreshold;
  bool SafeMatch = true;
  double SafeMatchThreshold = 83;
  std::int32_t ResvThrough = 200;
};

// What the receive loop reads of the program around it, on the receive thread.
class IReceiveInputs {
 public:
  virtual ~IReceiveInputs() = default;
  // The reception button ("リモコン受信開始") is down. A click that releases it changes this
  // before it aborts the receive in progress, so that the loop takes the aborted exchange
  // for the release it is (and closes the port) rather than for a device that vanished.
  virtual bool ReceptionButtonDown() = 0;
  virtual ReceiveSettings CurrentReceiveSettings() = 0;
};

// What reception reports.
struct ReceiveEvent {
  enum class Kind {
    kPortOpened,       // the device was opened and prepared
    kPortClosed,       // the device was closed
    kPortOpenFailed,   // the device could not be opened; Reason says why (once per reason)
    kInputEnded,       // the device has nothing more to give; it stays closed
    kPassingOver,      // the first cycle of a through time; Interval is ResvThrough
    kSignalLearned,    // Record took the received signal (waited for)
    kMatchingStarted,  // a signal arrived and is compared with the table
    kSafeMatch,        // a cosine comparison ran a command
    kNoMatch,          // a signal matched no command (outside find mode)
    kFindPassEnded,    // a find pass is over; Message is its result (waited for)
  };
  Kind What = Kind::kPortOpened;
  int Interval = 0;
  int Hits = 0;  // kFindPassEnded: the records the pass marked
  CommandPtr Record;
  std::string Message;  // code page 932
  std::string Reason;   // the device's own words, UTF-8
};

// Where reception's events go. The loop hands every event to the user-interface thread, in
// the order they happened: queued without waiting, except a learned signal and the end of a
// find pass, which it waits for, so that learning and find mode have been dealt with before
// the next cycle begins. (Such a wait returns at once once the user interface shuts down.)
class IReceiveEvents {
 public:
  virtual ~IReceiveEvents() = default;
  virtual void OnReceiveEvent(const ReceiveEvent& event) = 0;
};

}  // namespace velmora
