// The lirc major number as the kernel's /proc/devices gives it: how a node under any name is
// known for a kernel IR device.
#include "platform/lirc/ir_file_calls.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

constexpr const char* kDebian = R"(Character devices:
  1 mem
  4 /dev/vc/0
 10 misc
 13 input
240 lirc
241 rc
254 gpiochip

Block devices:
  7 loop
  8 sd
242 lirc
)";

TEST(LircMajorTest, FoundAmongTheCharacterDevicesOnly) {
  struct Case {
    const char* Text;
    std::optional<unsigned> Major;
  };
  const Case cases[] = {
      {kDebian, 240},
      // Before the rc core is loaded, and a block device of the same name.
      {"Character devices:\n  1 mem\n\nBlock devices:\n 12 lirc\n", std::nullopt},
      {"", std::nullopt},
      // Names that only begin or end alike, and no newline at the end.
      {"Character devices:\n 50 lircx\n 51 mylirc\n", std::nullopt},
      {"Character devices:\n511 lirc", 511},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(LircMajorIn(c.Text), c.Major);
  }
}

}  // namespace
}  // namespace velmora
