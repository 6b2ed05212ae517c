/*
 * Builds a throwaway device folder and sysfs folder and checks which names ListSerialDevices
 * returns for them, and in what order. SetUp makes both folders, the helpers fill them before the
 * call, and TearDown removes the whole tree. Expected paths are built from the same root, so the
 * machine's own ports play no part.
 */
#include "platform/serial/serial_device_list.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace velmora {
namespace {

namespace fs = std::filesystem;

// A device folder and a sysfs tty folder of the test's own making.
class SerialDeviceListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so it needs a writable string; root_ is taken from it
    // afterwards.
    std::string pattern = (fs::temp_directory_path() / "velmora-devs-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    roots_.dev = (root_ / "dev").string();
    roots_.sysClassTty = (root_ / "sys").string();
    fs::create_directories(roots_.dev);
    fs::create_directories(roots_.sysClassTty);
  }
  void TearDown() override { fs::remove_all(root_); }

  // The entry is an empty regular file, so only its name and place can make it count as a port.
  // Parent folders are made for names such as "pts/0".
  void Device(const std::string& relative) {
    const fs::path path = fs::path(roots_.dev) / relative;
    fs::create_directories(path.parent_path());
    std::ofstream{path};
  }
  void UartType(const std::string& name, const std::string& type) {
    fs::create_directories(fs::path(roots_.sysClassTty) / name);
    std::ofstream(fs::path(roots_.sysClassTty) / name / "type") << type << "\n";
  }
  std::string Dev(const std::string& relative) const {
    return (fs::path(roots_.dev) / relative).string();
  }

  fs::path root_;
  SerialDeviceRoots roots_;
};

TEST_F(SerialDeviceListTest, OffersSerialPortsInNaturalOrderGroupedByKind) {
  // Natural order puts ttyS2 before ttyS10, where plain text order would reverse them. "ttyS" and
  // "ttyUSBx" have a known prefix but no number, and are left out.
  for (const char* name : {"ttyS10", "ttyS2", "ttyACM0", "ttyUSB1", "ttyUSB0", "tty1", "tty",
                           "ptmx", "pts/0", "ttyS", "ttyUSBx", "console"})
    Device(name);
  Device("serial/by-id/usb-FTDI_FT232R-if00-port0");
  EXPECT_EQ(
      ListSerialDevices(roots_),
      (std::vector<std::string>{Dev("ttyS2"), Dev("ttyS10"), Dev("ttyUSB0"), Dev("ttyUSB1"),
                                Dev("ttyACM0"), Dev("serial/by-id/usb-FTDI_FT232R-if00-port0")}));
}

TEST_F(SerialDeviceListTest, LeavesOutBuiltInPortsWithoutAUart) {
  for (const char* name : {"ttyS0", "ttyS1", "ttyS3"})
    Device(name);
  UartType("ttyS0", "4");
  UartType("ttyS1", "0");  // the kernel knows no UART behind it; ttyS3 has no report at all
  EXPECT_EQ(ListSerialDevices(roots_), (std::vector<std::string>{Dev("ttyS0"), Dev("ttyS3")}));
}

TEST_F(SerialDeviceListTest, MissingFoldersGiveAnEmptyList) {
  roots_.dev = (root_ / "nowhere").string();
  EXPECT_TRUE(ListSerialDevices(roots_).empty());
}

}  // namespace
}  // namespace velmora
