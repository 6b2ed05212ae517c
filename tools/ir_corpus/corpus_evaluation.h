#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "infrared/press_splitter.h"
#include "ir_corpus/receiver_model.h"
#include "ir_corpus/remote_corpus.h"
#include "matching/remote_data.h"

namespace velmora::corpus {

// How a press becomes a block in an evaluation: the program's conversion, or naive sampling
// (the level every MicrosPerBit from the first pulse, a pulse a 1), the baseline.
enum class BlockMethod {
  kConversion,
  kNaive,
};

struct EvaluationOptions {
  ReceiverModel Model;
  // Later presses matched per button, after the one press learned.
  int PressesPerButton = 5;
  std::uint64_t Seed = 1;
  BlockMethod Method = BlockMethod::kConversion;
  std::uint32_t NaiveMicrosPerBit = 100;
  // Also count the conflicts tool's pairs over the learned table.
  bool Conflicts = true;
  // The match pass's MatchLength (the settings' default unless set): a user may raise it to
  // 1920.
  int MatchLength = 0;
};

struct Tally {
  std::size_t Own = 0;      // ran the button's own row (or that of a button sending the same)
  std::size_t Another = 0;  // ran another button's row
  std::size_t Nothing = 0;  // ran nothing
  // Of the presses that ran their own row, those whose block was the learned one to the byte.
  std::size_t Identical = 0;
  std::size_t Presses() const { return Own + Another + Nothing; }
  double OwnShare() const;
  Tally& operator+=(const Tally& other);
};

struct Evaluation {
  std::map<std::string, Tally> ByProtocol;
  Tally Total;
  std::size_t Rows = 0;
  std::size_t NotLearned = 0;
  // Pairs the conflicts tool reports (shadowed or near at its default margin) between buttons
  // of different signals, and between buttons of one signal.
  std::size_t ConflictPairs = 0;
  std::size_t SameSignalPairs = 0;
  // The first few presses that went wrong, for people.
  std::vector<std::string> Mistakes;
};

// Learns the first press of every button into one command table, each through a capture
// file's text as `capture` reads it, then matches PressesPerButton later presses of each
// through the receive loop's own match pass with the default settings.
Evaluation Evaluate(const Corpus& corpus, const EvaluationOptions& options);

// The baseline: the press's level every `microsPerBit` from its first pulse, 1920 bits.
RemoteDataBlock NaiveBlock(const IrPress& press, std::uint32_t microsPerBit);

}  // namespace velmora::corpus
