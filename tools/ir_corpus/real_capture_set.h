#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora::corpus {

// A button of a real remote from a folder of "IR signals files" (ir_signals_file.h).
struct RealButton {
  // The file, relative to the folder, and the entry's name in it.
  std::string File;
  std::string Name;
  // The category: the kind of device, from the file's first folder (CategoryOf).
  std::string Category;
  // A raw capture, or an entry of a protocol encoded by its definition.
  bool Raw = false;
  std::string Protocol;
  // What the remote sends for one press, mark first, the pauses between its frames included:
  // the capture as the receiver saw it, or the encoded frames. A protocol with a toggle bit
  // sends `Toggled` at every other press (else it is empty).
  std::vector<std::uint32_t> Train;
  std::vector<std::uint32_t> Toggled;
  // A capture that holds its message twice or more: the durations from its second time on,
  // empty when it does not.
  std::vector<std::uint32_t> Repetition;
  // Buttons that send the same signal, at either state of a toggle, share a group (MessageOf).
  std::size_t Group = 0;
};

struct RealCaptureSet {
  std::vector<RealButton> Buttons;
  std::size_t Files = 0;
  // Files or entries left out, with the reason ("file: line 3: ...").
  std::vector<std::string> Skipped;
};

// Every *.ir file under `dir`, in the order of their paths, with its entries' buttons grouped
// into aliases. Empty when the folder is missing.
RealCaptureSet LoadRealCaptures(const std::string& dir);

// The grouping of the folders of the public database into kinds of device: "set-top boxes"
// (Cable_Boxes, DVB-T, Streaming_Devices), "air conditioners" (ACs), "TVs and displays",
// "projectors", "audio", "players and recorders", "fans and climate", "lighting", and "other".
std::string CategoryOf(const std::string& folder);

// The message of a train: its durations up to where it repeats itself, the held button's
// repeat codes after it left out. Two buttons are aliases when their messages have as many
// durations, each within a receiver's tolerance of the other's (a quarter, or 200 µs).
std::vector<std::uint32_t> MessageOf(const std::vector<std::uint32_t>& train);
bool SameMessage(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b);

// Where the train's message first repeats (the index of the repetition's first mark), 0 when
// the train holds no whole second copy of its beginning after a pause.
std::size_t RepetitionStart(const std::vector<std::uint32_t>& train);

}  // namespace velmora::corpus
