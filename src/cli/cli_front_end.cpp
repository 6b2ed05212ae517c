/*
 * Turns what a session reports into lines on the two streams given at construction, or into a call
 * of the running command's callback. Texts of the core are converted to UTF-8 first, and all
 * printing ends in PrintLine, which holds the lock. Log, Settings and OnFindResult are set from
 * outside and decide what is shown.
 */
#include "cli/cli_front_end.h"

#include <ostream>

#include "cli/cli_language.h"
#include "common/core_texts.h"
#include "platform/locale/cp932_codec.h"

namespace velmora {

// The lock covers the text, the line end and the flush, so lines from two threads cannot mix. The
// mutex is not recursive: a caller must not already hold it.
void CliFrontEnd::PrintLine(const std::string& utf8, bool toErr) {
  std::lock_guard lock(mutex_);
  (toErr ? err_ : out_) << utf8 << std::endl;
}

void CliFrontEnd::Append(const std::string& line) {
  if (Log != LogTarget::kNone)
    PrintLine(Cp932ToUtf8(line), Log == LogTarget::kErr);
}

void CliFrontEnd::ShowLearned(const CommandPtr&) {
  // The session counts what a command asked for; the log has said the rest.
}

// Without a callback the result is dropped.
void CliFrontEnd::ShowFindResult(const std::string& message) {
  if (OnFindResult)
    OnFindResult(message);
}

// Popups print when no Settings function is set. It is asked again for each popup, so a changed
// setting counts from the next one.
bool CliFrontEnd::PopupsOn() const {
  return !Settings || Settings()->App.ShowPopup;
}

void CliFrontEnd::ShowPopupMessage(const std::string& text) {
  if (PopupsOn())
    PrintLine("Popup: " + CoreMessageUtf8(text));
}

void CliFrontEnd::ShowPopupProgress(int position, int max) {
  if (PopupsOn())
    PrintLine("Popup: " + std::to_string(position) + "/" + std::to_string(max));
}

// There is no window to wait for, so `dismissed` runs at once on the calling thread, after the
// text is printed.
void CliFrontEnd::ShowSampleMessage(std::function<void()> dismissed) {
  PrintLine("Sample: " + CoreMessageUtf8(kTextSampleMessage));
  dismissed();
}

}  // namespace velmora
