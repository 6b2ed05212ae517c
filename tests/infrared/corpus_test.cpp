// Every remote of Debian's lirc-compat-remotes and the built-in Sony and AEHA remotes, each
// button learned from one press into one table, then later presses (bias, scatter, drift,
// held buttons, toggles, noise) matched as reception matches them.
#include <gtest/gtest.h>

#include "ir_corpus/corpus_evaluation.h"
#include "ir_corpus/remote_corpus.h"

namespace velmora::corpus {
namespace {

const Corpus& TheCorpus() {
  static const Corpus corpus = LoadCorpus(kLircRemotesDir);
  return corpus;
}

bool CorpusMissing() {
  return TheCorpus().Files == 0;
}

constexpr const char* kMissing =
    "lirc-compat-remotes is not installed (/usr/share/lirc/remotes "
    "is missing): apt-get install lirc-compat-remotes";

void Record(const Evaluation& result) {
  for (const std::string& mistake : result.Mistakes)
    ::testing::Test::RecordProperty("mistake", mistake);
}

TEST(RealRemotes, LaterPressesRunTheirOwnRowAndNeverAnother) {
  if (CorpusMissing())
    GTEST_SKIP() << kMissing;
  EvaluationOptions options;
  options.PressesPerButton = 2;
  options.Seed = 20;
  const Evaluation result = Evaluate(TheCorpus(), options);
  Record(result);

  EXPECT_GT(result.Rows, 1500U);
  // A first press read with doubt is refused (the user presses again); hardly ever.
  EXPECT_LE(result.NotLearned * 500, result.Rows);
  EXPECT_EQ(result.Total.Another, 0U);
  EXPECT_EQ(result.ConflictPairs, 0U);
  for (const auto& [protocol, tally] : result.ByProtocol) {
    SCOPED_TRACE(protocol);
    EXPECT_EQ(tally.Another, 0U);
    EXPECT_GE(tally.OwnShare(), 0.995) << tally.Own << " own, " << tally.Nothing << " nothing";
  }
}

TEST(RealRemotes, AScatteredReceiverMissesPressesButNeverRunsAnotherRow) {
  if (CorpusMissing())
    GTEST_SKIP() << kMissing;
  EvaluationOptions options;
  options.Model.Jitter = 60;
  options.Model.PulseBias = 120;
  options.PressesPerButton = 1;
  options.Seed = 60;
  options.Conflicts = false;
  const Evaluation result = Evaluate(TheCorpus(), options);
  Record(result);
  EXPECT_EQ(result.Total.Another, 0U);
  EXPECT_GT(result.Total.OwnShare(), 0.8);
}

}  // namespace
}  // namespace velmora::corpus
