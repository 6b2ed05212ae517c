#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/lirc/ir_file_calls.h"
#include "receiver/ir_device.h"

namespace velmora {

enum class IrDeviceKind {
  kSerial,        // a tty: the serial infrared device of the original kind
  kKernel,        // /dev/lircN
  kSampleStream,  // a pipe or FIFO of kernel-style samples
  kCaptureFile,   // a recording
};

// What kind of device a path names: a regular file is a recording, a FIFO a stream of samples,
// a character device of the kernel's lirc class (or a missing path named lirc*) a kernel IR
// device, anything else a serial port.
IrDeviceKind IrDeviceKindOf(const std::string& path, IIrFileCalls& calls);

// The device a choice names, decided again at every opening: when the path names another kind
// than the one held (a changed setting, another --device), a device of the new kind is made
// while closed. An abort reaches whichever device is held, and one made later inherits it.
class ChosenIrDevice final : public IIrDevice {
 public:
  using Maker = std::function<std::unique_ptr<IIrDevice>(IrDeviceKind kind)>;

  ChosenIrDevice(std::function<IrDeviceChoice()> choice, IIrFileCalls& calls, Maker make);

  IrDeviceCapabilities Capabilities() const override;
  std::string Path() const override;
  bool Open() override;
  void Close() override { Held().Close(); }
  bool IsOpen() const override { return Held().IsOpen(); }
  void PrepareReception() override { Held().PrepareReception(); }
  IrReceiveOutcome Receive(RemoteDataBlock& block) override { return Held().Receive(block); }
  bool FinishReceive() override { return Held().FinishReceive(); }
  void Abort() override;
  void ResetAbort() override;
  void FlashLed() override { Held().FlashLed(); }
  bool Transmit(int channel, const RemoteDataBlock& block) override {
    return Held().Transmit(channel, block);
  }

  IrDeviceKind Kind() const { return kind_; }

 private:
  // The device for the path as it is now, made anew when closed and of another kind.
  IIrDevice& Held() const;

  std::function<IrDeviceChoice()> choice_;
  IIrFileCalls& calls_;
  Maker make_;
  mutable std::mutex mutex_;  // the held device against an abort from another thread
  mutable std::unique_ptr<IIrDevice> device_;
  mutable IrDeviceKind kind_ = IrDeviceKind::kSerial;
  bool aborted_ = false;
};

}  // namespace velmora
