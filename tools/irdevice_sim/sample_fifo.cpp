#include "sample_fifo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace velmora::irsim {
namespace {

constexpr std::uint32_t kPulse = 0x01000000;
constexpr std::uint32_t kTimeout = 0x03000000;

}  // namespace

SampleFifo::~SampleFifo() {
  if (fd_ >= 0)
    close(fd_);
}

void SampleFifo::Open(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) {
    if (!S_ISFIFO(info.st_mode))
      throw std::runtime_error("--samples " + path + ": exists and is not a FIFO");
  } else if (mkfifo(path.c_str(), 0600) != 0) {
    throw std::runtime_error("--samples " + path + ": " + std::strerror(errno));
  }
  // Both ends: a write never blocks for want of a reader, and no reader's going breaks it.
  fd_ = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0)
    throw std::runtime_error("--samples " + path + ": " + std::strerror(errno));
  path_ = path;
}

bool SampleFifo::Press(std::uint8_t address, std::uint8_t command) {
  const std::uint32_t code = (std::uint32_t{address} << 24) |
                             (std::uint32_t{static_cast<std::uint8_t>(~address)} << 16) |
                             (std::uint32_t{command} << 8) | static_cast<std::uint8_t>(~command);
  // As a receiver reports it: pulses a little long, spaces as much short.
  std::vector<std::uint32_t> words{1000000, kPulse | 9050, 4450};
  for (int bit = 31; bit >= 0; --bit) {
    words.push_back(kPulse | 610);
    words.push_back((code >> bit) & 1 ? 1640 : 510);
  }
  words.push_back(kPulse | 610);
  words.push_back(kTimeout | 20000);
  const std::size_t bytes = words.size() * sizeof(std::uint32_t);
  return write(fd_, words.data(), bytes) == static_cast<ssize_t>(bytes);
}

}  // namespace velmora::irsim
