#pragma once

#include <cstdint>
#include <string>

namespace velmora::irsim {

// The simulator as a kernel IR receiver: a FIFO that carries, for every press, the 32-bit mode2
// samples a /dev/lirc* device gives (a space, the pulses and spaces of an NEC frame, the
// time-out sample). The program reads the FIFO as it reads such a device. The simulator holds
// the FIFO open at both ends, so presses wait in it (up to the pipe's capacity) until a reader
// comes, and a reader that goes does not end the simulator.
class SampleFifo {
 public:
  SampleFifo() = default;
  ~SampleFifo();
  SampleFifo(const SampleFifo&) = delete;
  SampleFifo& operator=(const SampleFifo&) = delete;

  // Creates the FIFO at `path` (an existing FIFO is reused); raises on failure.
  void Open(const std::string& path);
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }
  // Writes one press of the NEC code address/command; false when the FIFO is full.
  bool Press(std::uint8_t address, std::uint8_t command);

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace velmora::irsim
