#pragma once

#include <functional>
#include <string>
#include <vector>

#include "command_table/command_table.h"
#include "web/page_fetcher.h"

namespace velmora {

// The two queries of the recorder's state that the dispatcher relies on: which tuners are
// being viewed, and which tuner-selection command of the table belongs to the current tuner.
//
// Both run on the thread of their caller and fetch through the shared IPageFetcher. The
// control address is read afresh at each call (the user may change it at any time). An
// EVivuError of the tokenizer is not caught: it passes to the caller.
class RecorderQueries {
 public:
  using AddressSource = std::function<std::string()>;

  RecorderQueries(IPageFetcher& fetcher, AddressSource controlAddress, CommandTable& table);

  // Appends "cnt?d=" plus the tuner's digits for each tuner being viewed, in page order.
  void ViewingCheck(std::vector<std::string>& list);

  // Returns the position of the current tuner among the table's tuner-selection commands
  // (table order, from 0), or -1 when it cannot be told. When it returns 0 or more, `command`
  // is the candidate at that position plus the sign of `direction`, wrapping at both ends;
  // otherwise `command` is null.
  int CurrentDevice(CommandPtr& command, int direction);

 private:
  IPageFetcher& fetcher_;
  AddressSource controlAddress_;
  CommandTable& table_;
};

}  // namespace velmora
