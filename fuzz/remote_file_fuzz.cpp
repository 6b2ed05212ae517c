// Any text read as a remote's file: refused with a line inside the text and no buttons, or
// buttons whose presses go through the conversion without failing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "remote_files/remote_file.h"

namespace {

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "remote file fuzz: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const velmora::RemoteFileRead read = velmora::ReadRemoteFile(text);
  if (!read.Ok()) {
    Require(read.Remote.Buttons.empty(), "a refused file gave buttons");
    Require(!read.Error->Message.empty(), "a refusal without words");
    return 0;
  }
  Require(!read.Remote.Buttons.empty(), "a file read without a button");
  for (const velmora::ImportedButton& button : read.Remote.Buttons) {
    Require(button.Line >= 1, "a button without its line");
    Require(button.Durations.empty() || button.Durations.size() % 2 == 1,
            "a press that does not end with a pulse");
    const velmora::ImportedSignal signal = velmora::ImportedBlock(button);
    Require(signal.Block.has_value() || !signal.Reason.empty(), "no block and no reason");
  }
  return 0;
}
