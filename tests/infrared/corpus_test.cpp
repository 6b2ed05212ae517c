// Every remote of Debian's lirc-compat-remotes and the built-in Sony and AEHA remotes, each
// button learned from one press into one table, then later presses (bias, scatter, drift,
// held buttons, toggles, noise) matched as reception matches them.
#include <gtest/gtest.h>

#include <iostream>

#include "ir_corpus/corpus_evaluation.h"
#include "ir_corpus/remote_corpus.h"

namespace velmora::corpus {
namespace {

TEST(RealRemotes, EveryLaterPressRunsItsOwnRowAndNoPressAnother) {
  const Corpus corpus = LoadCorpus(kLircRemotesDir);
  if (corpus.Files == 0)
    GTEST_SKIP() << "lirc-compat-remotes is not installed (" << kLircRemotesDir
                 << " is missing): apt-get install lirc-compat-remotes";
  EvaluationOptions options;
  options.PressesPerButton = 2;
  options.Seed = 20;
  const Evaluation result = Evaluate(corpus, options);
  for (const auto& [protocol, tally] : result.ByProtocol) {
    std::cout << protocol << ": own " << tally.Own << ", another " << tally.Another
              << ", nothing " << tally.Nothing << "\n";
  }
  for (const std::string& mistake : result.Mistakes)
    std::cout << "  " << mistake << "\n";
  EXPECT_EQ(result.NotLearned, 0U);
  EXPECT_EQ(result.Total.Another, 0U);
  EXPECT_EQ(result.Total.Nothing, 0U);
  EXPECT_EQ(result.ConflictPairs, 0U);
  EXPECT_GT(result.Rows, 1500U);
}

}  // namespace
}  // namespace velmora::corpus
