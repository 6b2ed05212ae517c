#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include "matching/remote_data.h"
#include "support/fakes/fake_serial_port.h"

namespace velmora::testing {

// The infrared device in virtual time, as a responder of FakeSerialPort: "i" is answered
// "O" (or "Y" while YesToLed lasts), "r" with "Y" and, when a button press is queued, "S",
// the data and "E" after the press's delay; "t" with "Y", the channel with "Y" and the
// 240 bytes with "E". The fields are the device's faults; change them between exchanges.
class FakeIrDevice {
 public:
  struct Press {
    RemoteDataBlock data{};
    std::uint32_t delay = 0;  // from the "r" to the "S"
  };

  int YesToLed = 0;                           // "i" requests answered "Y" before the first "O"
  bool NoStart = false;                       // "r" gets its "Y" and nothing more
  int DataBytes = 240;                        // fewer: a short block, and no "E"
  std::optional<std::uint32_t> EndDelay = 0;  // ms after the data; empty: no "E" at all

  void Attach(FakeSerialPort& port) {
    port.SetResponder([this](FakeSerialPort& p, std::uint8_t byte) { OnByte(p, byte); });
  }
  void QueuePress(const RemoteDataBlock& data, std::uint32_t delay = 0) {
    std::lock_guard lock(mutex_);
    presses_.push_back({data, delay});
  }
  int LedRequests() const {
    std::lock_guard lock(mutex_);
    return ledRequests_;
  }
  std::optional<int> TransmitChannel() const {
    std::lock_guard lock(mutex_);
    return transmitChannel_;
  }
  RemoteDataBlock Transmitted() const {
    std::lock_guard lock(mutex_);
    return transmitted_;
  }

 private:
  enum class State { kIdle, kTransmitChannel, kTransmitData };

  void OnByte(FakeSerialPort& port, std::uint8_t byte) {
    std::lock_guard lock(mutex_);
    if (state_ == State::kTransmitChannel) {
      transmitChannel_ = byte - 0x31;
      state_ = State::kTransmitData;
      received_ = 0;
      port.QueueInput("Y");
      return;
    }
    if (state_ == State::kTransmitData) {
      transmitted_[received_++] = byte;
      if (received_ == static_cast<int>(kRemoteDataSize)) {
        state_ = State::kIdle;
        port.QueueInput("E");
      }
      return;
    }
    switch (byte) {
      case 'i':
        ++ledRequests_;
        if (YesToLed > 0) {
          --YesToLed;
          port.QueueInput("Y");
        } else {
          port.QueueInput("O");
        }
        break;
      case 'r':
        port.QueueInput("Y");
        if (!NoStart && !presses_.empty()) {
          const Press press = presses_.front();
          presses_.pop_front();
          port.QueueInput("S", press.delay);
          const int count = std::clamp(DataBytes, 0, static_cast<int>(kRemoteDataSize));
          port.QueueInput(std::vector<std::uint8_t>(press.data.begin(), press.data.begin() + count),
                          press.delay);
          if (count == static_cast<int>(kRemoteDataSize) && EndDelay) {
            port.QueueInput("E", press.delay + *EndDelay);
          }
        }
        break;
      case 't':
        state_ = State::kTransmitChannel;
        port.QueueInput("Y");
        break;
      default:
        break;  // 0x00 and anything else: no answer
    }
  }

  mutable std::mutex mutex_;
  State state_ = State::kIdle;
  std::deque<Press> presses_;
  int ledRequests_ = 0;
  int received_ = 0;
  std::optional<int> transmitChannel_;
  RemoteDataBlock transmitted_{};
};

}  // namespace velmora::testing
