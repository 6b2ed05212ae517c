// The Base64 decoder accepts exactly the canonical texts, and the password scramble undoes
// itself for any bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "command_table/base64.h"
#include "command_table/settings_file.h"

namespace {

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "base64 fuzz: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  if (const auto decoded = velmora::Base64Decode(input)) {
    Require(velmora::Base64Encode(*decoded) == input, "a decoded text is not canonical");
  }
  const std::string encoded = velmora::Base64Encode(input);
  Require(encoded.size() == (size + 2) / 3 * 4, "wrong encoded length");
  const auto back = velmora::Base64Decode(encoded);
  Require(back && *back == input, "encoded bytes do not decode back");

  const std::string stored = velmora::ScramblePassword(input);
  Require(velmora::UnscramblePassword(stored) == input, "scramble does not undo itself");
  // Whatever a hand-edited file holds reads as some password without failing.
  (void)velmora::UnscramblePassword(input);
  return 0;
}
