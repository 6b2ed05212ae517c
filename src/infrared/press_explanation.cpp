/*
 * Turns a recorded press into lines of text that show how it was read and what block came of it.
 * The analysis is run once, at the start, and both the role given to each frame and everything
 * after the frame list are taken from that one result. Without an analysis the text ends after the
 * frames with the reason for the refusal. With one, it goes on through the clusters, the format
 * and bits, the nominal frame and the block in hexadecimal.
 */
#include "infrared/press_explanation.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "command_table/hex_codec.h"
#include "infrared/press_conversion.h"

namespace velmora {
namespace {

std::string Millis(std::uint64_t micros) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f ms", static_cast<double>(micros) / 1000.0);
  return text;
}

// Each cluster leaves a comma behind it and the last one is taken off, so an empty list must skip
// that step or it would lose its colon. A cluster of mean 560 seen 33 times between 540 and 580
// reads "560 us x33 (540..580)".
std::string Clusters(const char* what, const std::vector<DurationCluster>& clusters) {
  std::string line = std::string(what) + ":";
  for (const DurationCluster& c : clusters) {
    line += " " + std::to_string(c.Mean) + " us x" + std::to_string(c.Count);
    if (c.Low != c.High)
      line += " (" + std::to_string(c.Low) + ".." + std::to_string(c.High) + ")";
    line += ",";
  }
  if (!clusters.empty())
    line.pop_back();
  return line;
}

}  // namespace

std::vector<std::string> ExplainPress(const IrPress& press) {
  std::vector<std::string> lines;
  const std::optional<PressAnalysis> analysis = AnalysePress(press);
  lines.push_back("press: " + std::to_string(press.Frames.size()) + " frame" +
                  (press.Frames.size() == 1 ? "" : "s") +
                  (press.CarrierHz != 0
                       ? ", carrier " + std::to_string(press.CarrierHz) + " Hz measured"
                       : ", no carrier reported"));
  for (std::size_t i = 0; i < press.Frames.size(); ++i) {
    const IrFrame& frame = press.Frames[i];
    // The sum takes the type of the start value, so a plain 0 would add up in int.
    const std::uint64_t length =
        std::accumulate(frame.Durations.begin(), frame.Durations.end(), std::uint64_t{0});
    // The order of the tests matters: the used frame is also in Message, so it is tested first,
    // and message frames must be named before later ones count as repeats. After a used frame of
    // 67 durations, one of 33 is a repeat code (66 < 67) and one of 34 is repeated.
    std::string role;
    if (analysis && i == analysis->UsedFrame)
      role = "used";
    else if (analysis && std::find(analysis->Message.begin(), analysis->Message.end(), i) !=
                             analysis->Message.end())
      role = "used: a later frame of the same message";
    else if (analysis && i > analysis->UsedFrame)
      role = frame.Durations.size() * 2 < press.Frames[analysis->UsedFrame].Durations.size()
                 ? "repeat code"
                 : "repeated";
    else if (ClassifyFrame(frame.Durations) == FrameClass::kNoise)
      role = "passed over: too short for a button's frame, or a repeat code";
    else
      role = analysis ? "passed over: before the frame the press is about (noise, or a spoilt "
                        "beginning)"
                      : "not read: see below";
    // Frames are numbered from 1 here but from 0 in the analysis. A frame begins and ends with a
    // pulse, so 67 durations hold 34 pulses.
    lines.push_back("frame " + std::to_string(i + 1) + ": " +
                    std::to_string((frame.Durations.size() + 1) / 2) + " pulses, " +
                    Millis(length) + ", then " + Millis(frame.GapAfter) + " quiet (" + role + ")");
  }
  // Everything below dereferences the analysis, so this return has to stay ahead of it.
  if (!analysis) {
    lines.push_back("no block: " + RefusalOf(press));
    return lines;
  }
  lines.push_back(Clusters("pulse lengths", analysis->PulseClusters));
  lines.push_back(Clusters("space lengths", analysis->SpaceClusters));
  const FrameContent& content = analysis->Content;
  if (content.Decoded) {
    const DecodedFrame& decoded = *content.Decoded;
    std::string line = std::string(IsNamedProtocol(decoded.Protocol) ? "protocol: " : "format: ") +
                       IrProtocolName(decoded.Protocol) + ", " + decoded.Summary;
    if (!decoded.Separators.empty())
      line += ", " + std::to_string(decoded.Separators.size()) + " separating space" +
              (decoded.Separators.size() > 1 ? "s" : "");
    if (!decoded.Toggles.empty())
      line += "; toggle bit" + std::string(decoded.Toggles.size() > 1 ? "s" : "") + " ignored";
    lines.push_back(line);
    std::string bits = decoded.Protocol == IrProtocol::kUnitGrid ? "levels:" : "bits:";
    for (std::uint8_t bit : decoded.Bits)
      bits += bit != 0 ? '1' : '0';
    lines.push_back(bits);
  } else {
    lines.push_back("format: not recognised; the frame is known by which of its " +
                    std::to_string(content.PulseLengths.size() + content.SpaceLengths.size()) +
                    " lengths each of its " +
                    std::to_string(press.Frames[analysis->UsedFrame].Durations.size()) +
                    " durations has");
  }
  const RemoteDataBlock block = MakeConvertedBlock(content);
  // Read back from the block, not from the press, so these lines show what the block itself holds;
  // they are left out when it yields no frame.
  if (const std::optional<SnappedFrame> frame = ConvertedFrameOf(block)) {
    std::string snapped = "nominal frame (us):";
    for (std::uint32_t d : frame->Durations)
      snapped += " " + std::to_string(d);
    lines.push_back(snapped + (frame->Cut ? " (cut short)" : ""));
    lines.push_back("carrier: " + std::to_string(frame->CarrierHz) + " Hz");
  }
  const std::string hex = HexEncode(block);
  lines.push_back("block:");
  // 64 digits are 32 bytes; substr stops at the end of the text, so 100 digits give lines of 64
  // and 36.
  for (std::size_t i = 0; i < hex.size(); i += 64)
    lines.push_back("  " + hex.substr(i, 64));
  return lines;
}

}  // namespace velmora
