// Every remote of Debian's lirc-compat-remotes and the built-in Sony and AEHA remotes, each
// button learned from one press into one table, then later presses (bias, scatter, drift,
// held buttons, toggles, noise) matched as reception matches them.
#include <gtest/gtest.h>

#include "ir_corpus/corpus_evaluation.h"
#include "ir_corpus/remote_corpus.h"

namespace velmora::corpus {
namespace {

TEST(RealRemotes, LaterPressesRunTheirOwnRowAndNeverAnother) {
  const Corpus corpus = LoadCorpus(kLircRemotesDir);
  if (corpus.Files == 0)
    GTEST_SKIP() << "lirc-compat-remotes is not installed (" << kLircRemotesDir
                 << " is missing): apt-get install lirc-compat-remotes";
  EvaluationOptions options;
  options.PressesPerButton = 2;
  options.Seed = 20;
  const Evaluation result = Evaluate(corpus, options);
  for (const std::string& mistake : result.Mistakes)
    RecordProperty("mistake", mistake);

  EXPECT_GT(result.Rows, 1500U);
  EXPECT_EQ(result.NotLearned, 0U);
  EXPECT_EQ(result.Total.Another, 0U);
  EXPECT_EQ(result.ConflictPairs, 0U);
  for (const auto& [protocol, tally] : result.ByProtocol) {
    SCOPED_TRACE(protocol);
    EXPECT_EQ(tally.Another, 0U);
    // The formats read as bits meet the goal; the rest go the generic way, where one remote
    // whose leader space lies 13 % from its bits' and one that toggles a bit of an unknown
    // format miss some presses.
    EXPECT_GE(tally.OwnShare(), protocol == "other" ? 0.96 : 0.995)
        << tally.Own << " own, " << tally.Nothing << " nothing";
  }
  EXPECT_GE(result.Total.OwnShare(), 0.99);
}

}  // namespace
}  // namespace velmora::corpus
