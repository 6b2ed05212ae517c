/*
 * Forwards device calls to an inner device whose kind follows from the chosen path. Held does the
 * switching, and only while the inner device is closed, so an open one is never replaced. Abort
 * and ResetAbort act on the device held at that moment and record the state for its successor.
 */
#include "platform/lirc/chosen_ir_device.h"

#include <utility>

namespace velmora {

// A missing path is judged by name alone: "/dev/lirc0" gives kKernel, "/dev/ttyUSB0" gives
// kSerial.
IrDeviceKind IrDeviceKindOf(const std::string& path, IIrFileCalls& calls) {
  const std::size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const bool lircName = name.rfind("lirc", 0) == 0;
  const std::optional<IrFileStatus> status = calls.Stat(path);
  if (!status)
    return lircName ? IrDeviceKind::kKernel : IrDeviceKind::kSerial;
  if (status->RegularFile)
    return IrDeviceKind::kCaptureFile;
  if (status->Fifo)
    return IrDeviceKind::kSampleStream;
  if (status->CharDevice && (status->LircNode || lircName))
    return IrDeviceKind::kKernel;
  return IrDeviceKind::kSerial;
}

ChosenIrDevice::ChosenIrDevice(std::function<IrDeviceChoice()> choice, IIrFileCalls& calls,
                               Maker make)
    : choice_(std::move(choice)), calls_(calls), make_(std::move(make)) {
  const IrDeviceChoice now = choice_();
  kind_ = IrDeviceKindOf(PortDevicePath(now.COMPort, now.Path), calls_);
  device_ = make_(kind_);
}

IIrDevice& ChosenIrDevice::Held() const {
  // Only the thread that uses the device swaps it; the lock keeps an abort from meeting a
  // device being replaced.
  if (!device_->IsOpen()) {
    const IrDeviceChoice now = choice_();
    const IrDeviceKind kind = IrDeviceKindOf(PortDevicePath(now.COMPort, now.Path), calls_);
    if (kind != kind_) {
      // Made before the lock is taken, so a slow maker does not hold up Abort. After the swap
      // `made` owns the old device, which is destroyed once the lock is released.
      std::unique_ptr<IIrDevice> made = make_(kind);
      const std::lock_guard lock(mutex_);
      if (aborted_)
        made->Abort();
      std::swap(device_, made);
      kind_ = kind;
    }
  }
  return *device_;
}

IrDeviceCapabilities ChosenIrDevice::Capabilities() const {
  return Held().Capabilities();
}

// Does not go through Held, so asking for the path never swaps the device.
std::string ChosenIrDevice::Path() const {
  return device_->Path();
}

bool ChosenIrDevice::Open() {
  return Held().Open();
}

void ChosenIrDevice::Abort() {
  const std::lock_guard lock(mutex_);
  aborted_ = true;
  device_->Abort();
}

void ChosenIrDevice::ResetAbort() {
  const std::lock_guard lock(mutex_);
  aborted_ = false;
  device_->ResetAbort();
}

}  // namespace velmora
