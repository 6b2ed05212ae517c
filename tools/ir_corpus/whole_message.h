#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "ir_corpus/real_capture_set.h"

namespace velmora::corpus {

// Whether what the program sends for a learned real capture is what the remote sent: each raw
// capture learned as the receive loop learns it, its block's signal sent as a transmitter sends
// it and received again.
struct WholeMessageFigures {
  // Raw captures that give a block, and the distinct signals among them (aliases once).
  std::size_t Blocks = 0;
  std::size_t Signals = 0;
  // Signals whose block holds less than the press sent (later frames, or a frame too long).
  std::size_t CutSignals = 0;
  // Captures whose sent signal is received as the very same block, and as a block of the same
  // fingerprint (the same row; only the timing bytes differ).
  std::size_t SameBlock = 0;
  std::size_t SameSignal = 0;
  // Of the distinct signals, each file's written as a remote file in each format: those written,
  // and those whose file's import gives back the very block (summed over the formats).
  std::size_t Written = 0;
  std::size_t ImportedAlike = 0;
  // "file: button" of the cut signals, of the captures received as another block, and of those
  // among them whose block holds the whole message.
  std::vector<std::string> Cut;
  std::vector<std::string> Differing;
  std::vector<std::string> DifferingWhole;
};

WholeMessageFigures EvaluateWholeMessages(const RealCaptureSet& set);

}  // namespace velmora::corpus
