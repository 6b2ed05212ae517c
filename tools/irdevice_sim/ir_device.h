#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "matching/remote_data.h"

namespace velmora::irsim {

// Where the device's answers go: the terminal, at once or after a delay.
class DeviceOutput {
 public:
  virtual ~DeviceOutput() = default;
  virtual void Send(std::vector<std::uint8_t> bytes, int delayMilliseconds) = 0;
  // Closes the terminal after the delay: the program on the other side sees its device
  // vanish. Answers still waiting to go out are dropped.
  virtual void HangUp(int delayMilliseconds) = 0;
};

// Misbehaviours, switchable while the device runs. The counts are used up as they act.
struct Faults {
  int yesToLed = 0;               // answer "Y" to this many "i" before the next "O"
  bool noStart = false;           // "r" gets "Y", and no "S" ever follows
  std::optional<int> shortBlock;  // send only this many data bytes, and no "E"
  bool noEnd = false;             // never send "E"
  std::optional<int> lateEndMs;   // send "E" this long after the data
  int garbage = 0;                // this many random bytes before the next answer
  bool hangUp = false;            // close the terminal while the next "r"/"t" is under way
  bool silent = false;            // take every byte and answer none: a device that is dead
};

// The infrared receiver/transmitter's side of the protocol: "i" flashes the LED and answers
// "O"; "r" answers "Y" and, once a button is pressed, "S", 240 bytes and "E"; "t" answers
// "Y", takes the channel ("1".."4") with "Y" and 240 bytes with "E"; 0x00 is ignored.
// A press with no "r" pending waits in a queue for the next "r".
class IrDevice {
 public:
  struct Counters {
    int zero = 0;
    int led = 0;
    int receive = 0;
    int transmit = 0;
    int other = 0;
  };
  struct Transmission {
    int channel = 0;  // 1..4, as sent
    RemoteDataBlock data{};
  };

  IrDevice(DeviceOutput& output, std::function<void(const std::string&)> log, std::mt19937& random);

  void OnByte(std::uint8_t byte);
  // `label` names the signal in the log.
  void Press(const RemoteDataBlock& data, const std::string& label);
  void ClearPresses();
  Faults& CurrentFaults() { return faults_; }
  // Call after the faults changed: a press that was held back may go out now.
  void FaultsChanged();
  // A new terminal: whatever exchange was going on is forgotten (queued presses stay).
  void Reset();
  // Sends `count` random bytes now, unasked, as line noise or a reset device would; the
  // exchange going on is not disturbed.
  void SendNoise(int count);

  std::string StateName() const;
  std::size_t QueuedPresses() const { return presses_.size(); }
  const Counters& Received() const { return counters_; }
  const std::optional<Transmission>& LastTransmission() const { return lastTransmission_; }
  std::string FaultsText() const;

 private:
  enum class State { kIdle, kAwaitingButton, kTransmitChannel, kTransmitData };
  struct PendingPress {
    RemoteDataBlock data;
    std::string label;
  };

  void OnCommand(std::uint8_t byte);
  void Answer(std::vector<std::uint8_t> bytes, int delayMilliseconds = 0);
  void DeliverQueuedPress();
  // Random bytes, never one of the protocol's own letters, so they are always recognisably
  // wrong where a reply is expected.
  std::vector<std::uint8_t> RandomBytes(int count);
  void HangUpIfArmed();

  DeviceOutput& output_;
  std::function<void(const std::string&)> log_;
  std::mt19937& random_;
  State state_ = State::kIdle;
  Faults faults_;
  std::deque<PendingPress> presses_;
  Counters counters_;
  int transmitChannel_ = 0;
  RemoteDataBlock transmitData_{};
  std::size_t transmitReceived_ = 0;
  std::optional<Transmission> lastTransmission_;
};

}  // namespace velmora::irsim
