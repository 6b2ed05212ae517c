#pragma once

#include <string>

namespace velmora {

// What the dispatcher shows the user. The desktop program slides up its popup window; the
// command-line program prints the texts. Calls may come from the receive thread: an
// implementation hands them to its user-interface thread without waiting, except
// ShowSampleMessage, which runs on the sample worker and returns when it has been dismissed.
class INotifier {
 public:
  virtual ~INotifier() = default;
  // A text (code page 932) in the popup, when popups are on.
  virtual void ShowPopupMessage(const std::string& text) = 0;
  // A progress bar at `position` of `max` in the popup, when popups are on.
  virtual void ShowPopupProgress(int position, int max) = 0;
  // The message box of the test command ("コマンド実行のサンプルです。", caption "Sample").
  virtual void ShowSampleMessage() = 0;
};

}  // namespace velmora
