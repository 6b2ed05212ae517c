#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "receiver/pulse_port.h"

namespace velmora::testing {

// A receiver of pulses as its ports see it, scripted: what it can do, what each call answers,
// what each read gives (bytes in any chunks, the end, a failure), what sending takes. Every
// port opened on it shares its receive time-out, as the readers of one kernel device do.
struct ScriptedPulseDevice {
  struct ReadStep {
    std::vector<std::uint8_t> Bytes;
    PulseRead::What Result = PulseRead::What::kData;
    std::string Reason;
  };

  std::optional<PulseOpenFailure> OpenFailure;
  bool WriteDenied = false;  // an opening to send is refused: the port opens for reading only
  PulseFeatures Features;
  std::optional<std::string> FeaturesFailure;
  std::optional<std::string> RawModeFailure;
  std::optional<std::uint32_t> Timeout = 125000;  // the kernel's default
  std::optional<std::pair<std::uint32_t, std::uint32_t>> TimeoutRange{{1000, 1250000}};
  std::deque<ReadStep> Reads;
  // Answered by the next wait instead of what the reads say.
  std::optional<PulseWait> NextWait;
  bool Whole = true;  // the device takes all of each send
  std::optional<std::string> SendFailure;

  // What happened: the settings asked for ("raw mode", "timeout 20000", "pulse mode",
  // "carrier 38000"), the durations sent, the limits of the waits that timed out.
  std::vector<std::string> Settings;
  std::vector<std::vector<std::uint32_t>> Sent;
  std::vector<int> WaitLimits;
  int OpenPorts = 0;

  void QueueWords(const std::vector<std::uint32_t>& words, std::size_t chunk) {
    std::vector<std::uint8_t> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    QueueBytes(bytes, chunk);
  }
  void QueueBytes(const std::vector<std::uint8_t>& bytes, std::size_t chunk) {
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
      const std::size_t end = std::min(bytes.size(), at + chunk);
      Reads.push_back(
          {{bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(end)},
           PulseRead::What::kData,
           {}});
    }
  }
  void QueueEnd() { Reads.push_back({{}, PulseRead::What::kEnd, {}}); }
  bool Asked(const std::string& setting) const {
    return std::find(Settings.begin(), Settings.end(), setting) != Settings.end();
  }
};

// A port on a scripted device. Waits never block: something to read while a read is scripted,
// an abort once AbortWait was called (until ResetWaitAbort), else a time-out that is recorded.
class FakePulsePort final : public IPulsePort {
 public:
  explicit FakePulsePort(ScriptedPulseDevice& device) : device_(device) {}
  ~FakePulsePort() override { Close(); }

  std::optional<PulseOpenFailure> Open(const std::string&, PulseSource source) override {
    Close();
    if (device_.OpenFailure)
      return device_.OpenFailure;
    open_ = true;
    writable_ = source == PulseSource::kKernel && !device_.WriteDenied;
    ++device_.OpenPorts;
    return std::nullopt;
  }
  void Close() override {
    if (open_)
      --device_.OpenPorts;
    open_ = false;
    writable_ = false;
  }
  bool IsOpen() const override { return open_; }
  bool Writable() const override { return writable_; }

  PulsePortResult ReadFeatures(PulseFeatures& features) override {
    if (device_.FeaturesFailure)
      return {device_.FeaturesFailure};
    features = device_.Features;
    return {};
  }
  std::optional<PulseFeatures> LookAt(const std::string&) override {
    if (device_.OpenFailure)
      return std::nullopt;
    return device_.FeaturesFailure ? PulseFeatures{} : device_.Features;
  }
  PulsePortResult SetRawReceiveMode() override {
    device_.Settings.push_back("raw mode");
    return {device_.RawModeFailure};
  }
  std::optional<std::uint32_t> ReceiveTimeout() override { return device_.Timeout; }
  std::optional<std::pair<std::uint32_t, std::uint32_t>> ReceiveTimeoutRange() override {
    return device_.TimeoutRange;
  }
  bool SetReceiveTimeout(std::uint32_t micros) override {
    device_.Settings.push_back("timeout " + std::to_string(micros));
    device_.Timeout = micros;
    return true;
  }

  PulseRead Read(std::uint8_t* buffer, std::size_t size) override {
    if (device_.Reads.empty())
      return {PulseRead::What::kWouldBlock, 0, "Resource temporarily unavailable"};
    ScriptedPulseDevice::ReadStep& step = device_.Reads.front();
    if (step.Result != PulseRead::What::kData) {
      PulseRead read{step.Result, 0, step.Reason};
      device_.Reads.pop_front();
      return read;
    }
    const std::size_t take = std::min(size, step.Bytes.size());
    std::memcpy(buffer, step.Bytes.data(), take);
    step.Bytes.erase(step.Bytes.begin(), step.Bytes.begin() + static_cast<long>(take));
    if (step.Bytes.empty())
      device_.Reads.pop_front();
    return {PulseRead::What::kData, take, {}};
  }
  PulseWait Wait(int milliseconds) override {
    PulseWait wait;
    if (aborted_) {
      wait.Aborted = true;
    } else if (device_.NextWait) {
      wait = *device_.NextWait;
      device_.NextWait.reset();
    } else if (!device_.Reads.empty()) {
      wait.Readable = true;
      wait.HangUp = device_.Reads.front().Result == PulseRead::What::kEnd;
    } else {
      device_.WaitLimits.push_back(milliseconds);
    }
    return wait;
  }
  void AbortWait() override { aborted_ = true; }
  void ResetWaitAbort() override { aborted_ = false; }

  PulsePortResult SetPulseSendMode() override {
    device_.Settings.push_back("pulse mode");
    return {};
  }
  PulsePortResult SetCarrier(std::uint32_t hertz) override {
    device_.Settings.push_back("carrier " + std::to_string(hertz));
    return {};
  }
  PulsePortResult Send(std::span<const std::uint32_t> durations, bool& whole) override {
    whole = false;
    if (device_.SendFailure)
      return {device_.SendFailure};
    device_.Sent.emplace_back(durations.begin(), durations.end());
    whole = device_.Whole;
    return {};
  }

 private:
  ScriptedPulseDevice& device_;
  bool open_ = false;
  bool writable_ = false;
  std::atomic<bool> aborted_{false};
};

}  // namespace velmora::testing
