/*
 * Turns a stream of samples into a queue of blocks, one for each press that can be converted.
 * Samples, quiet and the end of the stream go to the splitter, which puts finished presses into
 * `done_`; Convert empties that list at once into `blocks_`, where TakeBlock finds them.
 */
#include "infrared/live_press_converter.h"

#include <algorithm>
#include <cstdint>

#include "infrared/press_conversion.h"

namespace velmora {
namespace {

SplitLimits LiveLimits() {
  SplitLimits limits;
  limits.Live = true;
  return limits;
}

}  // namespace

LivePressConverter::LivePressConverter() : splitter_(LiveLimits()) {}

void LivePressConverter::Feed(std::span<const PulseSample> samples) {
  if (!samples.empty())
    quiet_ = 0;
  splitter_.Feed(samples, done_);
  Convert();
}

void LivePressConverter::Quiet(std::uint32_t micros) {
  quiet_ += micros;
  // The splitter gets the total quiet, not this wait alone, capped at what 32 bits hold.
  splitter_.Quiet(static_cast<std::uint32_t>(std::min<std::uint64_t>(quiet_, UINT32_MAX)), done_);
  Convert();
}

void LivePressConverter::Finish() {
  splitter_.Finish(done_);
  Convert();
}

void LivePressConverter::Reset() {
  splitter_ = PressSplitter(LiveLimits());
  done_.clear();
  blocks_.clear();
  quiet_ = 0;
}

std::optional<RemoteDataBlock> LivePressConverter::TakeBlock() {
  if (blocks_.empty())
    return std::nullopt;
  RemoteDataBlock block = blocks_.front();
  blocks_.pop_front();
  return block;
}

std::optional<int> LivePressConverter::QuietWantedMilliseconds() const {
  const std::optional<std::uint32_t> micros = splitter_.QuietWanted();
  if (!micros)
    return std::nullopt;
  const std::uint64_t left = *micros > quiet_ ? *micros - quiet_ : 0;
  // Rounds up, so 1500 µs left gives 2 ms; quiet already long enough still gives 1.
  return static_cast<int>(std::max<std::uint64_t>(1, (left + 999) / 1000));
}

void LivePressConverter::Convert() {
  for (const IrPress& press : done_) {
    if (std::optional<RemoteDataBlock> block = ConvertPress(press))
      blocks_.push_back(*block);
  }
  done_.clear();
}

}  // namespace velmora
