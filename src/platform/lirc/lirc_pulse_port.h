#pragma once

#include "platform/lirc/ir_file_calls.h"
#include "receiver/pulse_port.h"

namespace velmora {

// The pulse port of lirc(4): a descriptor of /dev/lircN (or of a FIFO or a recording) through
// the system-call seam, the device's abilities from LIRC_GET_FEATURES, reception in
// LIRC_MODE_MODE2, sending in LIRC_MODE_PULSE, and an eventfd that ends a poll from any thread.
class LircPulsePort final : public IPulsePort {
 public:
  explicit LircPulsePort(IIrFileCalls& calls);
  ~LircPulsePort() override;
  LircPulsePort(const LircPulsePort&) = delete;
  LircPulsePort& operator=(const LircPulsePort&) = delete;

  std::optional<PulseOpenFailure> Open(const std::string& path, PulseSource source) override;
  void Close() override;
  bool IsOpen() const override { return fd_ >= 0; }
  bool Writable() const override { return writable_; }

  PulsePortResult ReadFeatures(PulseFeatures& features) override;
  std::optional<PulseFeatures> LookAt(const std::string& path) override;
  PulsePortResult SetRawReceiveMode() override;
  std::optional<std::uint32_t> ReceiveTimeout() override;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> ReceiveTimeoutRange() override;
  bool SetReceiveTimeout(std::uint32_t micros) override;

  PulseRead Read(std::uint8_t* buffer, std::size_t size) override;
  PulseWait Wait(int milliseconds) override;
  void AbortWait() override;
  void ResetWaitAbort() override;

  PulsePortResult SetPulseSendMode() override;
  PulsePortResult SetCarrier(std::uint32_t hertz) override;
  PulsePortResult Send(std::span<const std::uint32_t> durations, bool& whole) override;

 private:
  PulseOpenFailure FailureOf(const std::string& path, int error);

  IIrFileCalls& calls_;
  int fd_ = -1;
  int wakeFd_ = -1;
  bool writable_ = false;
};

}  // namespace velmora
