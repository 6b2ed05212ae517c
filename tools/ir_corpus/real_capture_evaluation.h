#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ir_corpus/real_capture_set.h"

namespace velmora::corpus {

// The receiver that delivers the later presses of a real capture, each press drawn anew: every
// mark ends late by a bias between the two (µs), every edge moves by a normal scatter of
// `Jitter` µs, and the remote's clock runs fast or slow by a share between the two.
struct RealReceiver {
  double BiasLow = -40;
  double BiasHigh = 80;
  double Jitter = 25;
  double ClockLow = -0.003;
  double ClockHigh = 0.003;
};

struct RealOptions {
  RealReceiver Receiver;
  // Later presses of every button through the receiver, each with a seed of its own.
  int Seeds = 3;
  std::uint64_t Seed = 1;
  // Also match the second time a capture holds its message, as the receiver saw it.
  bool Repetitions = true;
  // Of how many buttons to describe the first wrong-row press.
  std::size_t WrongRowsShown = 20;
  // Of how many buttons of each category to say why they could not be learned or which
  // presses ran nothing.
  std::size_t FailingShown = 0;
};

struct RealTally {
  // Later presses of buttons that could be learned, by the row they ran.
  std::size_t Own = 0;  // the button's own row, or that of a button sending the same
  std::size_t Another = 0;
  std::size_t Nothing = 0;
  // Presses of buttons that could not be learned that ran another button's row.
  std::size_t AnotherUnlearned = 0;
  std::size_t Buttons = 0;
  std::size_t NotLearned = 0;

  std::size_t Presses() const { return Own + Another + Nothing; }
  std::size_t WrongRows() const { return Another + AnotherUnlearned; }
  double OwnShare() const;
  double NothingShare() const;
  double LearnedShare() const;
  RealTally& operator+=(const RealTally& other);
};

struct RealEvaluation {
  RealTally All;
  // The repetitions' presses only: real later presses, no model.
  RealTally Repetitions;
  std::map<std::string, RealTally> ByCategory;
  // Raw captures apart from the decoded entries played by their protocols' definitions.
  RealTally RawCaptures;
  RealTally DecodedEntries;
  // Decoded entries by the protocol the capturing receiver read.
  std::map<std::string, RealTally> ByEntryProtocol;
  // By the reading of the learned press: the protocol the conversion names, "not recognised".
  std::map<std::string, RealTally> ByReading;
  std::size_t Rows = 0;
  // Pairs of buttons of different signals whose learned blocks are the same to the byte.
  std::size_t IdenticalPairs = 0;
  // "file: button (which press) ran file: button" for the first wrong-row press of each of the
  // first WrongRowsShown buttons that had one.
  std::vector<std::string> WrongRowPresses;
  // By category, the first FailingShown buttons that could not be learned ("file: button: cannot
  // be learned: why") or had presses that ran nothing ("file: button (its reading): nothing at
  // 2 of 4 presses").
  std::map<std::string, std::vector<std::string>> FailingButtons;
};

// Learns every button from its capture (a raw one as it is, an encoded one through the
// receiver) into one command table, the way `learn --capture` learns, then matches the later
// presses through the receive loop's match pass with the settings' defaults.
RealEvaluation EvaluateRealCaptures(const RealCaptureSet& set, const RealOptions& options);

// The table for people: rows all, repetitions, raw and decoded, each category, each decoded
// entries' protocol and each reading;
// columns own %, another (count), nothing %, cannot be learned %.
std::string FormatRealEvaluation(const RealEvaluation& evaluation);

}  // namespace velmora::corpus
