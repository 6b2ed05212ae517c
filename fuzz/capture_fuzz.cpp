// Any bytes as a recording, on the three roads a recording takes: read whole and converted
// with the explanation of every press (capture --explain), parsed and fed to the live
// converter (learning from a recording), and as the 32-bit words of a FIFO arriving in odd
// chunks with waits between them (a sample stream). None may crash or overflow, and every
// block given out is a converted block.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "infrared/capture_conversion.h"
#include "infrared/capture_parser.h"
#include "infrared/converted_block.h"
#include "infrared/live_press_converter.h"
#include "infrared/press_explanation.h"
#include "infrared/pulse_sample.h"

namespace {

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "capture fuzz: %s\n", what);
    std::abort();
  }
}

void TakeAll(velmora::LivePressConverter& converter) {
  while (const std::optional<velmora::RemoteDataBlock> block = converter.TakeBlock())
    Require(velmora::IsConvertedBlock(*block), "a live block is no converted block");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const velmora::CaptureConversion whole = velmora::ConvertCapture(bytes);
  for (const velmora::IrPress& press : whole.Presses)
    velmora::ExplainPress(press);
  for (const velmora::RemoteDataBlock& block : whole.Blocks)
    Require(velmora::IsConvertedBlock(block), "a recording's block is no converted block");
  Require(whole.Ok() != whole.Blocks.empty() || !whole.Ok(), "accepted without a block");

  const velmora::CaptureParse parsed = velmora::ParseCapture(bytes);
  if (parsed.Ok()) {
    velmora::LivePressConverter live;
    live.Feed(parsed.Capture.Samples);
    live.Finish();
    TakeAll(live);
  }

  // The bytes as a FIFO delivers them: chunks of 1 to 16 bytes (the size taken from the byte
  // before each), samples cut anywhere, and a wait of up to 255 ms after some.
  velmora::LivePressConverter stream;
  std::vector<std::uint8_t> carry;
  for (std::size_t at = 0; at < size;) {
    const std::size_t chunk = std::min<std::size_t>(1 + data[at] % 16, size - at);
    carry.insert(carry.end(), data + at, data + at + chunk);
    at += chunk;
    std::vector<velmora::PulseSample> samples;
    const std::size_t whole4 = carry.size() / 4;
    for (std::size_t i = 0; i < whole4; ++i) {
      std::uint32_t word = 0;
      std::memcpy(&word, carry.data() + 4 * i, 4);
      if (const std::optional<velmora::PulseSample> sample = velmora::DecodeMode2(word))
        samples.push_back(*sample);
    }
    carry.erase(carry.begin(), carry.begin() + static_cast<std::ptrdiff_t>(4 * whole4));
    stream.Feed(samples);
    if (chunk % 3 == 0)
      stream.Quiet(static_cast<std::uint32_t>(data[at - 1]) * 1000);
    TakeAll(stream);
  }
  stream.Finish();
  TakeAll(stream);
  return 0;
}
