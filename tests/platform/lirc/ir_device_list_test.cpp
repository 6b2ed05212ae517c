// The kernel IR devices offered to the user: found through the kernel's remote-control class
// and /dev, each with its driver and what it can do, or why it cannot be used.
#include "platform/lirc/ir_device_list.h"

#include <gtest/gtest.h>
#include <linux/lirc.h>

#include <filesystem>
#include <fstream>

#include "scripted_ir_file_calls.h"
#include "support/temp_folder.h"

namespace velmora {
namespace {

TEST(IrDeviceListTest, ListsEveryLircNodeWithItsDriverAndAbilities) {
  testing::TempFolder folder;
  const std::filesystem::path rc = folder.Path() / "rc";
  const std::filesystem::path dev = folder.Path() / "dev";
  std::filesystem::create_directories(rc / "rc0" / "lirc0");
  std::filesystem::create_directories(rc / "rc1" / "input7");  // decoded keys only: no node
  std::filesystem::create_directories(rc / "rc2" / "lirc10");
  std::filesystem::create_directories(dev);
  std::ofstream(rc / "rc0" / "uevent") << "NAME=rc-rc6-mce\nDRV_NAME=mceusb\nDEV_NAME=mceusb\n";
  std::ofstream(rc / "rc2" / "uevent") << "DRV_NAME=gpio_ir_recv\n";
  for (const char* node : {"lirc0", "lirc10", "lirc2", "lircd", "ttyS0"})
    std::ofstream(dev / node) << "";

  testing::ScriptedIrFileCalls calls;
  calls.Features = LIRC_CAN_REC_MODE2 | LIRC_CAN_SEND_PULSE;
  calls.OpenErrors[(dev / "lirc10").string()] = EACCES;
  IrFileStatus video;
  video.CharDevice = true;
  video.GroupName = "video";
  calls.Files[(dev / "lirc10").string()] = video;

  const std::vector<IrDeviceEntry> entries =
      ListKernelIrDevices(calls, KernelIrRoots{dev.string(), rc.string()});
  ASSERT_EQ(entries.size(), 3U);
  // Natural order; a node the class does not list is kept, without a driver.
  EXPECT_EQ(entries[0].Path, (dev / "lirc0").string());
  EXPECT_EQ(entries[0].Driver, "mceusb");
  EXPECT_EQ(entries[0].Abilities, "receive, send");
  EXPECT_EQ(entries[1].Path, (dev / "lirc2").string());
  EXPECT_EQ(entries[1].Driver, "");
  EXPECT_EQ(entries[2].Path, (dev / "lirc10").string());
  EXPECT_EQ(entries[2].Driver, "gpio_ir_recv");
  EXPECT_EQ(entries[2].Abilities, "no access (group video)");
  for (const IrDeviceEntry& entry : entries)
    EXPECT_EQ(entry.Kind, "kernel IR device");
  EXPECT_EQ(calls.OpenFds, 0);
}

}  // namespace
}  // namespace velmora
