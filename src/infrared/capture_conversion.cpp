/*
 * Turns the bytes of a capture into one data block per readable press. The bytes are parsed into
 * samples, a splitter groups the samples into presses, and each press is then offered for
 * conversion. A refusal at any of these stages sets Error; Format is already filled in by then.
 */
#include "infrared/capture_conversion.h"

#include "infrared/press_conversion.h"

namespace velmora {

CaptureConversion ConvertCapture(std::string_view bytes, const SplitLimits& splitLimits,
                                 const CaptureLimits& captureLimits) {
  CaptureConversion out;
  CaptureParse parsed = ParseCapture(bytes, captureLimits);
  out.Format = parsed.Capture.Format;
  const bool binary = out.Format == CaptureFormat::kMode2Binary;
  if (!parsed.Ok()) {
    out.Error = parsed.Error;
    return out;
  }
  PressSplitter splitter(splitLimits);
  const std::vector<PulseSample>& samples = parsed.Capture.Samples;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    splitter.Feed(samples[i], out.Presses, parsed.Capture.Lines[i]);
    if (!splitter.Dropped().empty() && splitter.Dropped().front().Reason == DropReason::kTooLong)
      break;
  }
  splitter.Finish(out.Presses);
  for (const DroppedPress& dropped : splitter.Dropped()) {
    if (dropped.Reason == DropReason::kTooLong) {
      out.Error = CaptureError{binary, dropped.FirstLine,
                               "a pulse train of more than " +
                                   std::to_string(splitLimits.MaxPressDurations) +
                                   " pulses and spaces without a pause: no remote sends that"};
      return out;
    }
  }
  // A press that yields no block is passed over, so blocks and presses are linked by index: if
  // only presses 0 and 2 of three convert, BlockPress is {0, 2}.
  for (std::size_t i = 0; i < out.Presses.size(); ++i) {
    if (std::optional<RemoteDataBlock> block = ConvertPress(out.Presses[i])) {
      out.Blocks.push_back(*block);
      out.BlockPress.push_back(i);
    }
  }
  if (out.Blocks.empty()) {
    out.Error = CaptureError{
        binary, 0,
        out.Presses.empty() ? "no frame: the capture holds no pulse"
                            : "no frame: no press holds a frame read with confidence (only noise, "
                              "repeat codes, or frames too scattered to read)"};
  }
  return out;
}

}  // namespace velmora
