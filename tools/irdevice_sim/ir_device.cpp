/*
 * Plays the device's end of a one-byte command protocol as a state machine. An incoming byte goes
 * to OnByte, which uses it as part of a transmit exchange or passes it to OnCommand; replies leave
 * through Answer and the DeviceOutput. Button presses arrive separately and wait in a queue, from
 * which DeliverQueuedPress sends one press per receive request. The fault switches are consulted
 * along the way and bend single steps, so whoever edits them has to call FaultsChanged afterwards.
 */
#include "ir_device.h"

#include <algorithm>
#include <utility>

#include "named_signals.h"

namespace velmora::irsim {
namespace {

constexpr std::uint8_t kYes = 'Y';
constexpr std::uint8_t kDone = 'O';
constexpr std::uint8_t kStart = 'S';
constexpr std::uint8_t kEnd = 'E';

// Long enough for the program to have read the "Y" and to be waiting for what follows.
constexpr int kHangUpDelayMs = 250;

// Gives 0x69 as "0x69 'i'" and 0x0a as plain "0x0a", because only printable ASCII, 0x20 to 0x7E,
// is quoted.
std::string ByteText(std::uint8_t byte) {
  std::string text = "0x" + HexText(&byte, 1);
  if (byte >= 0x20 && byte < 0x7F)
    text += std::string(" '") + static_cast<char>(byte) + "'";
  return text;
}

}  // namespace

IrDevice::IrDevice(DeviceOutput& output, std::function<void(const std::string&)> log,
                   std::mt19937& random)
    : output_(output), log_(std::move(log)), random_(random) {}

void IrDevice::OnByte(std::uint8_t byte) {
  // Tested before the state, so a silent device neither counts the byte nor moves on in an
  // exchange.
  if (faults_.silent) {
    log_("<- " + ByteText(byte) + ": no answer (fault silent)");
    return;
  }
  switch (state_) {
    case State::kTransmitChannel:
      if (byte >= '1' && byte <= '4') {
        transmitChannel_ = byte - '0';
        transmitReceived_ = 0;
        state_ = State::kTransmitData;
        log_("<- " + ByteText(byte) + ": transmit on channel " + std::to_string(transmitChannel_));
        Answer({kYes});
      } else {
        // The wrong byte is used up here: an 'r' in this place ends the transmit but does not
        // start a receive.
        state_ = State::kIdle;
        log_("<- " + ByteText(byte) + ": not a channel (\"1\"..\"4\"); transmit abandoned");
      }
      return;
    case State::kTransmitData:
      // Every value is data in this state, command letters and 0x00 included, until the block is
      // full; the count starts again at the next valid channel.
      transmitData_[transmitReceived_++] = byte;
      if (transmitReceived_ == kRemoteDataSize) {
        state_ = State::kIdle;
        lastTransmission_ = Transmission{transmitChannel_, transmitData_};
        log_("<- 240 data bytes " + HexText(transmitData_.data(), 16) + "...: sent as infrared");
        Answer({kEnd});
      }
      return;
    case State::kAwaitingButton:
      // A 0x00 leaves the wait in force and is merely counted, while an 'r' ends this wait and
      // then opens a new one in OnCommand.
      if (byte == 0x00)
        break;
      // The program gave up waiting (time-out or abort) and moved on.
      log_("   the wait for a button is abandoned");
      state_ = State::kIdle;
      break;
    case State::kIdle:
      break;
  }
  OnCommand(byte);
}

void IrDevice::OnCommand(std::uint8_t byte) {
  switch (byte) {
    case 0x00:
      ++counters_.zero;
      log_("<- 0x00: ignored");
      return;
    case 'i':
      ++counters_.led;
      if (faults_.yesToLed > 0) {
        --faults_.yesToLed;
        log_("<- 0x69 'i': LED flash request, answered \"Y\" (fault; " +
             std::to_string(faults_.yesToLed) + " more)");
        Answer({kYes});
      } else {
        log_("<- 0x69 'i': LED flashes");
        Answer({kDone});
      }
      return;
    case 'r':
      ++counters_.receive;
      log_("<- 0x72 'r': receive request");
      Answer({kYes});
      state_ = State::kAwaitingButton;
      // HangUpIfArmed clears the flag, so it is tested first here; the early return keeps a queued
      // press for a later request.
      if (faults_.hangUp) {
        HangUpIfArmed();
        return;
      }
      if (presses_.empty()) {
        log_("   waiting for a button press");
      } else {
        DeliverQueuedPress();
      }
      return;
    case 't':
      ++counters_.transmit;
      log_("<- 0x74 't': transmit request");
      Answer({kYes});
      state_ = State::kTransmitChannel;
      HangUpIfArmed();
      return;
    default:
      ++counters_.other;
      log_("<- " + ByteText(byte) + ": unknown command, ignored");
      return;
  }
}

void IrDevice::Press(const RemoteDataBlock& data, const std::string& label) {
  presses_.push_back({data, label});
  if (state_ == State::kAwaitingButton) {
    DeliverQueuedPress();
  } else {
    log_("   button " + label + " pressed; held until the next \"r\" (" +
         std::to_string(presses_.size()) + " waiting)");
  }
}

void IrDevice::ClearPresses() {
  presses_.clear();
}

// Covers a press that noStart kept in the queue while the request stayed open; with the fault off
// it is sent at once.
void IrDevice::FaultsChanged() {
  if (state_ == State::kAwaitingButton && !presses_.empty())
    DeliverQueuedPress();
}

void IrDevice::Reset() {
  state_ = State::kIdle;
}

// Sends the oldest press and closes the request; the queue must not be empty, which each caller
// ensures.
void IrDevice::DeliverQueuedPress() {
  // Press and request both stay as they are, so FaultsChanged can still complete the exchange.
  if (faults_.noStart) {
    log_("   a button is pressed, but no \"S\" is sent (fault no-start)");
    return;
  }
  const PendingPress press = std::move(presses_.front());
  presses_.pop_front();
  state_ = State::kIdle;
  // Kept within the block so that the copy below cannot run past it: 100 gives "S" and 100 bytes,
  // 500 gives all 240.
  const int count = std::clamp(faults_.shortBlock.value_or(static_cast<int>(kRemoteDataSize)), 0,
                               static_cast<int>(kRemoteDataSize));
  std::vector<std::uint8_t> bytes{kStart};
  bytes.insert(bytes.end(), press.data.begin(), press.data.begin() + count);
  std::string what = "-> \"S\" + " + std::to_string(count) + " bytes of " + press.label + " (" +
                     HexText(press.data.data(), 16) + "...)";
  // When several of these faults are set, the first in this order wins: short, no-end, late-end.
  if (faults_.shortBlock) {
    Answer(std::move(bytes));
    log_(what + ", no \"E\" (fault short " + std::to_string(count) + ")");
  } else if (faults_.noEnd) {
    Answer(std::move(bytes));
    log_(what + ", no \"E\" (fault no-end)");
  } else if (faults_.lateEndMs) {
    Answer(std::move(bytes));
    Answer({kEnd}, *faults_.lateEndMs);
    log_(what + ", \"E\" after " + std::to_string(*faults_.lateEndMs) + " ms (fault late-end)");
  } else {
    bytes.push_back(kEnd);
    Answer(std::move(bytes));
    log_(what + " + \"E\"");
  }
}

void IrDevice::HangUpIfArmed() {
  if (!faults_.hangUp)
    return;
  // One use per arming. The state goes idle now, but the terminal closes later so that the "Y" can
  // still be read.
  faults_.hangUp = false;
  state_ = State::kIdle;
  log_("   hanging up in the middle of the exchange (fault hangup)");
  output_.HangUp(kHangUpDelayMs);
}

void IrDevice::Answer(std::vector<std::uint8_t> bytes, int delayMilliseconds) {
  if (faults_.garbage > 0) {
    std::vector<std::uint8_t> garbage = RandomBytes(faults_.garbage);
    log_("-> " + std::to_string(garbage.size()) + " garbage bytes " +
         HexText(garbage.data(), garbage.size()) + " (fault garbage)");
    faults_.garbage = 0;
    output_.Send(std::move(garbage), 0);
  }
  if (bytes.size() == 1 && delayMilliseconds == 0 && bytes[0] != kStart) {
    log_("-> " + ByteText(bytes[0]));
  }
  output_.Send(std::move(bytes), delayMilliseconds);
}

void IrDevice::SendNoise(int count) {
  std::vector<std::uint8_t> noise = RandomBytes(count);
  log_("-> " + std::to_string(noise.size()) + " bytes of noise " +
       HexText(noise.data(), std::min<std::size_t>(noise.size(), 16)) +
       (noise.size() > 16 ? "..." : ""));
  output_.Send(std::move(noise), 0);
}

std::vector<std::uint8_t> IrDevice::RandomBytes(int count) {
  // Drawn as int because the standard distribution does not accept 8-bit types. Protocol letters
  // are drawn again, so the result still has the full count; a count of zero or less gives no
  // bytes.
  std::uniform_int_distribution<int> anyByte(0, 255);
  std::vector<std::uint8_t> bytes;
  while (static_cast<int>(bytes.size()) < count) {
    const auto byte = static_cast<std::uint8_t>(anyByte(random_));
    if (byte != kYes && byte != kDone && byte != kStart && byte != kEnd)
      bytes.push_back(byte);
  }
  return bytes;
}

std::string IrDevice::StateName() const {
  switch (state_) {
    case State::kIdle:
      return "idle";
    case State::kAwaitingButton:
      return "awaiting-button";
    case State::kTransmitChannel:
      return "transmit-channel";
    case State::kTransmitData:
      return "transmit-data";
  }
  return "?";
}

// Joins the active faults with commas, such as "yes-to-i:2,short:100,silent". Optional values are
// tested for presence, so short:0 is shown too.
std::string IrDevice::FaultsText() const {
  std::string text;
  auto add = [&text](const std::string& part) { text += (text.empty() ? "" : ",") + part; };
  if (faults_.yesToLed > 0)
    add("yes-to-i:" + std::to_string(faults_.yesToLed));
  if (faults_.noStart)
    add("no-start");
  if (faults_.shortBlock)
    add("short:" + std::to_string(*faults_.shortBlock));
  if (faults_.noEnd)
    add("no-end");
  if (faults_.lateEndMs)
    add("late-end:" + std::to_string(*faults_.lateEndMs));
  if (faults_.garbage > 0)
    add("garbage:" + std::to_string(faults_.garbage));
  if (faults_.hangUp)
    add("hangup");
  if (faults_.silent)
    add("silent");
  return text.empty() ? "none" : text;
}

}  // namespace velmora::irsim
