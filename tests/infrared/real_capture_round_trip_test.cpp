// What is sent is what was received, over real remotes' captures (tests/data/real-captures):
// every raw capture learned, its block sent as a transmitter sends it and received again.
#include <gtest/gtest.h>

#include "ir_corpus/real_capture_set.h"
#include "ir_corpus/whole_message.h"

namespace velmora::corpus {
namespace {

// The one remote of the subset whose sent frames are read otherwise: its frames' spaces take
// several lengths a few tens of µs apart, which an unknown format keeps as one length of a wide
// spread; sent at that length's centre, the frame is cleaner than the remote's and is read as a
// pulse distance code or refused. Its later frames, on such lengths, are not held either.
constexpr const char* kStrewnSpaces = "Cable_Boxes/FOXTEL/Foxtel_IQ2-IQ3.ir: ";

TEST(RealCaptureRoundTrip, WhatIsSentIsReceivedAsTheSameBlock) {
  const RealCaptureSet set = LoadRealCaptures(VELMORA_REAL_CAPTURES_DIR);
  ASSERT_EQ(set.Files, 11U);
  const WholeMessageFigures figures = EvaluateWholeMessages(set);
  std::printf("  %zu of %zu captures received as the same block; %zu of %zu signals cut\n",
              figures.SameBlock, figures.Blocks, figures.CutSignals, figures.Signals);
  EXPECT_EQ(figures.Blocks, 184U);
  EXPECT_GE(figures.SameBlock, 176U);
  for (const std::string& label : figures.Differing)
    EXPECT_EQ(label.rfind(kStrewnSpaces, 0), 0U) << label;
  for (const std::string& label : figures.Cut)
    EXPECT_EQ(label.rfind(kStrewnSpaces, 0), 0U) << label;
}

}  // namespace
}  // namespace velmora::corpus
