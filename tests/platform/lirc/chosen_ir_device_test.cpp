// The kind of device a path names, decided again at every opening.
#include "platform/lirc/chosen_ir_device.h"

#include <gtest/gtest.h>

#include "scripted_ir_file_calls.h"
#include "support/fakes/fake_clock.h"
#include "support/fakes/scripted_ir_device.h"

namespace velmora {
namespace {

using testing::ScriptedIrFileCalls;

// Status is empty for a path that does not exist, in which case only the name is left to decide
// the kind.
struct KindCase {
  const char* Name;
  const char* Path;
  std::optional<IrFileStatus> Status;
  IrDeviceKind Kind;
};

IrFileStatus Status(bool chr, bool regular, bool fifo, bool lircNode = false) {
  IrFileStatus status;
  status.CharDevice = chr;
  status.RegularFile = regular;
  status.Fifo = fifo;
  status.LircNode = lircNode;
  return status;
}

class IrDeviceKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(IrDeviceKindTest, PathNamesItsKind) {
  ScriptedIrFileCalls calls;
  // A case without a status adds no entry, so the scripted calls know nothing of that path.
  if (GetParam().Status)
    calls.Files[GetParam().Path] = *GetParam().Status;
  EXPECT_EQ(IrDeviceKindOf(GetParam().Path, calls), GetParam().Kind);
}

// What the file is outweighs its name: /dev/remote is a kernel device because it is a lirc node,
// and /tmp/lirc.txt is a recording because it is a regular file. The name counts for the missing
// paths, where /dev/lirc3 is kernel and /dev/ttyS4 serial.
INSTANTIATE_TEST_SUITE_P(
    Paths, IrDeviceKindTest,
    ::testing::Values(
        KindCase{"LircNode", "/dev/lirc0", Status(true, false, false, true), IrDeviceKind::kKernel},
        KindCase{"UdevNamedLircNode", "/dev/remote", Status(true, false, false, true),
                 IrDeviceKind::kKernel},
        KindCase{"MissingLirc", "/dev/lirc3", std::nullopt, IrDeviceKind::kKernel},
        KindCase{"Tty", "/dev/ttyUSB0", Status(true, false, false), IrDeviceKind::kSerial},
        KindCase{"MissingTty", "/dev/ttyS4", std::nullopt, IrDeviceKind::kSerial},
        KindCase{"Recording", "/home/u/power.mode2", Status(false, true, false),
                 IrDeviceKind::kCaptureFile},
        KindCase{"RecordingNamedLirc", "/tmp/lirc.txt", Status(false, true, false),
                 IrDeviceKind::kCaptureFile},
        KindCase{"Fifo", "/run/sim/ir", Status(false, false, true), IrDeviceKind::kSampleStream}),
    [](const ::testing::TestParamInfo<KindCase>& param) { return param.param.Name; });

// A setting changed between two openings takes effect at the next one; an abort reaches the
// device made for it.
TEST(ChosenIrDeviceTest, APathOfAnotherKindMakesItsDeviceAtTheNextOpening) {
  ScriptedIrFileCalls calls;
  calls.Files["/dev/lirc0"] = Status(true, false, false, true);
  calls.Files["/tmp/a.txt"] = Status(false, true, false);
  std::string path = "/dev/ttyS0";
  std::vector<IrDeviceKind> made;
  std::vector<testing::ScriptedIrDevice*> devices;
  testing::FakeClock clock;
  ChosenIrDevice device(
      [&] {
        // The path is captured by reference, so assigning to the variable later changes what the
        // next query returns.
        return IrDeviceChoice{1, path};
      },
      calls,
      [&](IrDeviceKind kind) {
        made.push_back(kind);
        auto fake = std::make_unique<testing::ScriptedIrDevice>(clock);
        devices.push_back(fake.get());
        return std::unique_ptr<IIrDevice>(std::move(fake));
      });
  // The first device is made during construction, before any call to Open.
  ASSERT_EQ(made, std::vector{IrDeviceKind::kSerial});
  device.Open();
  path = "/dev/lirc0";
  // Open: the held device stays until it is closed.
  device.Open();
  EXPECT_EQ(made.size(), 1U);
  device.Close();
  // The abort arrives while the device is closed and before its replacement exists. It has to be
  // remembered and handed on, because the kernel device made by the next Open must still report
  // kAborted.
  device.Abort();
  device.Open();
  EXPECT_EQ(made, (std::vector{IrDeviceKind::kSerial, IrDeviceKind::kKernel}));
  EXPECT_EQ(device.Kind(), IrDeviceKind::kKernel);
  RemoteDataBlock block{};
  EXPECT_EQ(device.Receive(block).What, IrReceiveResult::kAborted);
  // An abort lasts until it is reset; after that, the same device reports kNothing, as no input
  // was scripted.
  device.ResetAbort();
  EXPECT_EQ(device.Receive(block).What, IrReceiveResult::kNothing);
  device.Close();
  // The kernel device is still the one held here, but it is closed, so a query may replace it
  // without an Open in between.
  path = "/tmp/a.txt";
  // Asked what it can do, it answers for the path as it is now.
  device.Capabilities();
  EXPECT_EQ(made.back(), IrDeviceKind::kCaptureFile);
}

}  // namespace
}  // namespace velmora
