#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "infrared/live_press_converter.h"
#include "receiver/ir_device.h"
#include "receiver/pulse_port.h"

namespace velmora {

// A receiver that delivers raw pulses and spaces: every press becomes one block through the
// live conversion (infrared/live_press_converter.h), given out as soon as the frame it is
// about is complete; repeats of a held button are swallowed until the line has been quiet.
// A wait blocks on the port until a sample or an abort comes, with a time limit only while
// a press waits for a decision (or the device's own receive time-out), so an idle receiver
// costs no wake-ups but the one every ten seconds that hands reception its "nothing".
// The path is read from the choice at every opening.
class PulseIrDevice final : public IIrDevice {
 public:
  PulseIrDevice(PulseSource source, std::unique_ptr<IPulsePort> port,
                std::function<IrDeviceChoice()> choice, const IrDeviceContext& context);
  ~PulseIrDevice() override;
  PulseIrDevice(const PulseIrDevice&) = delete;
  PulseIrDevice& operator=(const PulseIrDevice&) = delete;

  IrDeviceCapabilities Capabilities() const override;
  std::string Path() const override;
  bool Open() override;
  void Close() override;
  bool IsOpen() const override { return port_->IsOpen() || captureOpen_; }

  void PrepareReception() override;
  IrReceiveOutcome Receive(RemoteDataBlock& block) override;
  bool FinishReceive() override { return true; }
  void Abort() override;
  void ResetAbort() override;

  void FlashLed() override {}
  bool Transmit(int channel, const RemoteDataBlock& block) override;

  // How long a receive waits without any sample before it reports nothing, ms.
  static constexpr int kIdleReceiveLimit = 10000;
  // The receive time-out asked of a kernel device while we receive: the longest quiet inside
  // a frame of any remote, so the time-out sample ends a frame as soon as it can have ended.
  static constexpr std::uint32_t kKernelReceiveTimeout = 20000;

 private:
  // A kernel device or a FIFO of its samples, read as it comes; a recording, read whole now.
  void OpenStream(const std::string& path);
  void OpenCapture(const std::string& path);
  // Our receive time-out on the device for as long as we receive, and the one found put back.
  void SetReceiveTimeout();
  void RestoreReceiveTimeout();
  // Raises IrDeviceError for an opening that failed.
  [[noreturn]] void OpenFailed(const std::string& path, const PulseOpenFailure& failure) const;
  // Reads what the port has into the conversion: samples came, none were there yet, the
  // stream ended (a FIFO's writer closed it), or the device failed (`reason` says how).
  enum class ReadResult { kData, kNothing, kEnd, kGone };
  ReadResult ReadSamples(std::string& reason);
  // The device's features: those of the opening, or asked of the device for a moment when it
  // is closed; none when it does not answer, nothing when it cannot be opened.
  std::optional<PulseFeatures> Features() const;
  void Log(std::string_view message);

  PulseSource source_;
  std::unique_ptr<IPulsePort> port_;
  std::function<IrDeviceChoice()> choice_;
  std::function<void(std::string_view)> log_;
  std::function<std::shared_ptr<const ConvertedRecording>()> converted_;
  std::string openPath_;
  bool captureOpen_ = false;
  bool inputEnded_ = false;
  bool ledNoted_ = false;
  PulseFeatures features_;
  std::uint32_t foundTimeout_ = 0;
  std::optional<std::uint32_t> setTimeout_;  // ours while it is on the device
  std::vector<std::uint8_t> carry_;
  LivePressConverter converter_;
  // The blocks of a recording given converted, still to be received.
  std::deque<RemoteDataBlock> givenBlocks_;
  std::atomic<bool> abortRequested_{false};
};

}  // namespace velmora
