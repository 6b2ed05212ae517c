#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "infrared/press_splitter.h"
#include "matching/remote_data.h"

namespace velmora {

// A receiver's stream of samples as reception wants it: one block per press, given out as soon
// as the frame the press is about is complete, the press's repeats swallowed. Devices feed it
// what they read, in chunks of any size, and tell it when their wait for more timed out, so
// a kernel device and a capture read as a device give the same blocks as ConvertCapture.
class LivePressConverter {
 public:
  LivePressConverter();

  void Feed(std::span<const PulseSample> samples);
  // A wait for the next sample timed out after another `micros`: the quiet since the last
  // sample fed adds up over such waits.
  void Quiet(std::uint32_t micros);
  // The stream ended: a press in progress ends with it.
  void Finish();
  // Forgets everything: a device opened again starts afresh.
  void Reset();

  // The next block, oldest first; empty when none is waiting.
  std::optional<RemoteDataBlock> TakeBlock();
  bool HasBlock() const { return !blocks_.empty(); }
  // How much longer a device should wait for the next sample before calling Quiet(), in whole
  // milliseconds (rounded up, at least 1); empty when nothing waits for a decision (the
  // device may then block in its wait).
  std::optional<int> QuietWantedMilliseconds() const;
  // Presses the splitter dropped (too long, samples lost), since the last Reset.
  std::size_t DroppedCount() const { return splitter_.DroppedCount(); }

 private:
  void Convert();

  PressSplitter splitter_;
  std::vector<IrPress> done_;
  std::uint64_t quiet_ = 0;
  std::deque<RemoteDataBlock> blocks_;
};

}  // namespace velmora
