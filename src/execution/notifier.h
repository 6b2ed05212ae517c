#pragma once

#include <functional>
#include <string>

namespace velmora {

// What the dispatcher shows the user. The desktop program slides up its popup window; the
// command-line program prints the texts. Calls may come from any thread: an implementation
// hands them to its user-interface thread without waiting.
class INotifier {
 public:
  virtual ~INotifier() = default;
  // A text (code page 932) in the popup, when popups are on.
  virtual void ShowPopupMessage(const std::string& text) = 0;
  // A progress bar at `position` of `max` in the popup, when popups are on.
  virtual void ShowPopupProgress(int position, int max) = 0;
  // The message box of the test command ("コマンド実行のサンプルです。", caption "Sample").
  // `dismissed` is to be called, on any thread, once the user has closed it.
  virtual void ShowSampleMessage(std::function<void()> dismissed) = 0;
};

}  // namespace velmora
