#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// What a path is, as far as choosing and opening an infrared device needs to know.
struct IrFileStatus {
  bool CharDevice = false;
  bool RegularFile = false;
  bool Fifo = false;
  // A character device of the kernel's lirc driver (whatever udev or mknod named it).
  bool LircNode = false;
  unsigned Group = 0;     // the owning group's id
  unsigned Mode = 0;      // permission bits
  std::string GroupName;  // empty when the system does not know the id
};

// What a wait for the device came to.
struct IrPollResult {
  int Error = 0;  // errno of a failed wait, 0 otherwise
  bool Readable = false;
  bool Woken = false;   // the wake descriptor was raised
  bool HangUp = false;  // the other end closed (a pipe) or the device vanished
  bool Failed = false;  // POLLERR/POLLNVAL on the device
  bool TimedOut() const { return Error == 0 && !Readable && !Woken && !HangUp && !Failed; }
};

// The system calls a kernel IR device makes, as one small seam: the real ones in
// PosixIrFileCalls, a scripted fake in the tests. Failures return the negated errno.
class IIrFileCalls {
 public:
  virtual ~IIrFileCalls() = default;

  virtual std::optional<IrFileStatus> Stat(const std::string& path) = 0;
  // The same of what a descriptor has open: what was opened, whatever the path names by now.
  virtual std::optional<IrFileStatus> StatOpen(int fd) = 0;
  // Non-blocking, close-on-exec, never the caller's controlling terminal; read-only unless
  // `write`. A descriptor or -errno.
  virtual int Open(const std::string& path, bool write) = 0;
  virtual void Close(int fd) = 0;
  // An ioctl whose argument is one 32-bit value (all that lirc(4) uses): 0 or -errno.
  virtual int Ioctl(int fd, unsigned long request, std::uint32_t& value) = 0;
  // Bytes read (0 at the end of a pipe or file) or -errno.
  virtual long Read(int fd, void* buffer, std::size_t size) = 0;
  // Bytes written or -errno.
  virtual long Write(int fd, const void* data, std::size_t size) = 0;
  // Waits up to `milliseconds` (-1: without limit) for `fd` to be readable or `wakeFd` raised.
  virtual IrPollResult Poll(int fd, int wakeFd, int milliseconds) = 0;

  // The wake descriptor that Abort raises from any thread: an eventfd.
  virtual int MakeWake() = 0;
  virtual void RaiseWake(int wakeFd) = 0;
  virtual void DrainWake(int wakeFd) = 0;
};

// The major number that the kernel's /proc/devices text gives its "lirc" character devices,
// or none. Every lirc node has it, whatever udev or mknod named the node.
std::optional<unsigned> LircMajorIn(std::string_view procDevices);

// The system's calls.
class PosixIrFileCalls final : public IIrFileCalls {
 public:
  std::optional<IrFileStatus> Stat(const std::string& path) override;
  std::optional<IrFileStatus> StatOpen(int fd) override;
  int Open(const std::string& path, bool write) override;
  void Close(int fd) override;
  int Ioctl(int fd, unsigned long request, std::uint32_t& value) override;
  long Read(int fd, void* buffer, std::size_t size) override;
  long Write(int fd, const void* data, std::size_t size) override;
  IrPollResult Poll(int fd, int wakeFd, int milliseconds) override;
  int MakeWake() override;
  void RaiseWake(int wakeFd) override;
  void DrainWake(int wakeFd) override;
};

}  // namespace velmora
