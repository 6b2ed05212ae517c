#pragma once

#include <optional>
#include <string>
#include <vector>

#include "command_table/command_table.h"
#include "web/page_fetcher.h"

namespace velmora {

// The question the scan asks before it clears the table. The desktop program shows the
// message box "リモコンコード・メモ・コマンドがクリアされますが、よろしいですか？"; the
// command-line program answers from its --yes option.
class IScanQuestions {
 public:
  virtual ~IScanQuestions() = default;
  // True to clear the table and go on, false to end the scan with nothing changed.
  virtual bool ConfirmReset() = 0;
};

// Told about each page before the scan fetches it, for a progress display. Optional.
class IScanProgress {
 public:
  virtual ~IScanProgress() = default;
  // `tunerIndex` counts the tuner pages from 1; 0 is the tuner list. `tunerCount` is 0 until
  // the tuner list has been read.
  virtual void OnPage(int tunerIndex, int tunerCount) = 0;
  // Asked after every page: true ends the scan there (the program is closing, the user
  // cancelled). What was registered stays; nothing is registered from the page just fetched,
  // which may have been cut off.
  virtual bool StopRequested() { return false; }
};

// A page of the scan that gave no success answer; the scan read it as the empty page.
struct ScanPageFailure {
  std::string Url;
  int Status = 0;      // the answer's status, 0 when no answer came
  std::string Reason;  // why no answer came, as the fetcher says (empty when unknown)
};

struct ScanResult {
  bool Cancelled = false;  // the reset question was answered No: nothing changed
  // A reset was asked for, but the tuner list could not be fetched (FailedPages names it): the
  // table was not cleared and nothing changed. A reset throws away every learned signal, memo
  // and hot key, so it waits until the recorder has answered.
  bool ResetNotDone = false;
  int TunersFound = 0;         // tuner links with a name on the tuner list
  int ChannelsRegistered = 0;  // channel records registered (added or merged)
  int RecordsAdded = 0;        // records appended at the end of the table
  int RecordsMerged = 0;       // records that updated their twin in place
  // Pages that gave no success answer, in the order fetched.
  std::vector<ScanPageFailure> FailedPages;
  // The message (code page 932) of the tokenizer error that ended the scan early, and the page
  // it was found in; the records registered until then stay in the table.
  std::optional<std::string> Error;
  std::string ErrorUrl;
  // Stopped between pages on request: the pages after the last one read were never fetched.
  bool Interrupted = false;
};

// The command scan: reads the recorder's tuner list and each tuner's page and registers one
// command per tuner, per tuner button, channel step and channel, then the fixed set of global
// commands and the command-line and hot-key slots. Records whose identity key the table
// already holds are merged, so a repeated scan keeps learned signals, memos and hot keys.
//
// The scan runs on the main thread while the receive thread may match against the table:
// every table access takes the table lock for that access only, never across a fetch.
class CommandScan {
 public:
  CommandScan(IPageFetcher& fetcher, CommandTable& table, IScanQuestions& questions,
              IScanProgress* progress = nullptr);

  // `controlAddress` is the base URL every page text is appended to; with `resetCommands`
  // the table is cleared first, if the question is answered Yes and the recorder's tuner list
  // could be fetched.
  ScanResult Run(const std::string& controlAddress, bool resetCommands);

 private:
  class Pass;

  IPageFetcher& fetcher_;
  CommandTable& table_;
  IScanQuestions& questions_;
  IScanProgress* progress_;
};

}  // namespace velmora
