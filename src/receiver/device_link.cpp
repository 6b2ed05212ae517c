#include "receiver/device_link.h"

#include <array>
#include <utility>

namespace velmora {
namespace {

constexpr std::uint8_t kCommandZero = 0x00;
constexpr std::uint8_t kCommandLed = 0x69;       // "i"
constexpr std::uint8_t kCommandReceive = 0x72;   // "r"
constexpr std::uint8_t kCommandTransmit = 0x74;  // "t"
constexpr std::uint8_t kChannelBase = 0x31;      // "1" is channel 0
constexpr std::uint8_t kReplyYes = 0x59;         // "Y"
constexpr std::uint8_t kReplyStart = 0x53;       // "S"
constexpr std::uint8_t kReplyEnd = 0x45;         // "E"

// Pauses of the exchanges: the device needs them between a command and its reply, before
// the data block and before the end marker.
constexpr int kCommandPause = 100;
constexpr int kBeforeDataPause = 125;
constexpr int kBeforeEndPause = 150;

constexpr int kDummyReadSize = 255;
constexpr int kTransmitChannels = 4;

}  // namespace

DeviceLink::DeviceLink(ISerialPort& port, IClock& clock, std::function<std::string()> serialDevice)
    : port_(port), clock_(clock), serialDevice_(std::move(serialDevice)) {}

bool DeviceLink::MyComOpen(int number) {
  const std::string path = PortDevicePath(number, serialDevice_ ? serialDevice_() : std::string());
  if (path.empty()) {
    throw SerialError("Cannot open COM" + std::to_string(number) +
                      ": the port number names no serial device");
  }
  port_.SetDevice(path);
  port_.Open();
  return port_.ReadAndClearLineErrors() == 0;
}

bool DeviceLink::MyComClose() {
  port_.Close();
  return true;
}

bool DeviceLink::MyComSetTimeOut(int milliseconds) {
  SerialTimeouts timeouts = port_.Timeouts();
  timeouts.ReadTotalConstant = milliseconds;
  timeouts.ReadTotalMultiplier = 0;
  timeouts.WriteTotalConstant = milliseconds;
  timeouts.WriteTotalMultiplier = 0;
  port_.SetTimeouts(timeouts);
  return true;
}

void DeviceLink::MyComDummySend() {
  MyCom_SendCommand(kCommandZero);
  ExchangePause(kCommandPause);
  MyCom_SendCommand(kCommandLed);
  ExchangePause(kCommandPause);
  // Whatever the device said since it was opened is stale; the read lasts its time-out.
  std::array<std::uint8_t, kDummyReadSize> discard{};
  ThrowIfAborted();
  port_.Read(discard.data(), kDummyReadSize);
}

bool DeviceLink::MyComLedFlash() {
  port_.DiscardInput();
  std::uint8_t reply = 0;
  bool answered = false;
  do {
    ExchangePause(kCommandPause);
    MyCom_SendCommand(kCommandLed);
    ExchangePause(kCommandPause);
    // "Y" asks for the request again; the acknowledgement, any other byte or silence ends it.
    answered = MyCom_DataReceiveFromDevice(&reply, 1);
  } while (answered && reply == kReplyYes);
  return answered;
}

bool DeviceLink::ReceiveBlock(RemoteDataBlock& buffer) {
  port_.DiscardInput();
  std::uint8_t reply = 0;
  ExchangePause(kCommandPause);
  MyCom_SendCommand(kCommandReceive);
  ExchangePause(kCommandPause);
  if (!MyCom_WaitForReplyFromDevice(kReplyYes, reply, nullptr))
    return false;
  ExchangePause(kCommandPause);
  // Under the loop's time-out this is where the exchange waits for a button to be pressed.
  if (!MyCom_WaitForReplyFromDevice(kReplyStart, reply, nullptr))
    return false;
  ExchangePause(kBeforeDataPause);
  return MyCom_DataReceiveFromDevice(buffer.data(), static_cast<int>(buffer.size()));
}

bool DeviceLink::MyComReceiveAsync(RemoteDataBlock& buffer) {
  if (!ReceiveBlock(buffer))
    return false;
  SerialAsyncOperation* pending = nullptr;
  {
    std::lock_guard lock(pendingMutex_);
    PendingEndRead = port_.CreateAsync();
    pending = PendingEndRead.get();
  }
  ExchangePause(kBeforeEndPause);
  std::uint8_t reply = 0;
  return MyCom_WaitForReplyFromDevice(kReplyEnd, reply, pending);
}

bool DeviceLink::MyComReceive(RemoteDataBlock& buffer) {
  if (!ReceiveBlock(buffer))
    return false;
  std::uint8_t reply = 0;
  return MyCom_WaitForReplyFromDevice(kReplyEnd, reply, nullptr);
}

void DeviceLink::MyComWaitAsync() {
  std::unique_ptr<SerialAsyncOperation> operation;
  {
    std::lock_guard lock(pendingMutex_);
    operation = std::move(PendingEndRead);
  }
  if (operation)
    port_.WaitAsync(*operation);
}

bool DeviceLink::MyComTransmit(int channel, const RemoteDataBlock& data) {
  if (channel < 0 || channel >= kTransmitChannels)
    return false;
  port_.DiscardInput();
  std::uint8_t reply = 0;
  MyCom_SendCommand(kCommandTransmit);
  if (!MyCom_WaitForReplyFromDevice(kReplyYes, reply, nullptr))
    return false;
  MyCom_SendCommand(static_cast<std::uint8_t>(kChannelBase + channel));
  if (!MyCom_WaitForReplyFromDevice(kReplyYes, reply, nullptr))
    return false;
  // A short write shows as a missing end marker, so its count is not checked here.
  MyCom_DataTransmitToDevice(data.data(), static_cast<int>(data.size()));
  return MyCom_WaitForReplyFromDevice(kReplyEnd, reply, nullptr);
}

void DeviceLink::MyCom_SendCommand(std::uint8_t command) {
  ThrowIfAborted();
  port_.Write(&command, 1);
}

bool DeviceLink::MyCom_WaitForReplyFromDevice(std::uint8_t expected, std::uint8_t& reply,
                                              SerialAsyncOperation* pending) {
  ThrowIfAborted();
  if (pending) {
    // Nobody looks at the end marker's value: it only has to be taken off the line.
    port_.StartAsyncRead(*pending, &EndMarkerByte, 1);
    return true;
  }
  std::uint8_t received = 0;
  if (port_.Read(&received, 1) != 1)
    return false;
  reply = received;
  return received == expected;
}

bool DeviceLink::MyCom_DataReceiveFromDevice(std::uint8_t* buffer, int count) {
  ThrowIfAborted();
  return port_.Read(buffer, count) == count;
}

bool DeviceLink::MyCom_DataTransmitToDevice(const std::uint8_t* buffer, int count) {
  ThrowIfAborted();
  return port_.Write(buffer, count) == count;
}

void DeviceLink::BeginReceiving() {
  // A raise left over from an abort that found nothing to cut must not shorten this
  // exchange's pauses, which the device needs.
  wake_.Take();
  aborted_ = false;
  port_.ResumeTransfers();
  receiving_ = true;
}

void DeviceLink::EndReceiving() {
  receiving_ = false;
  aborted_ = false;
  port_.ResumeTransfers();
  // A raise meant for this exchange must not cut the loop's next pause short: whoever aborted
  // has already changed what the loop looks at next.
  wake_.Take();
}

void DeviceLink::AbortReceive() {
  if (receiving_.load()) {
    aborted_ = true;
    port_.AbortAll();
  }
  wake_.Raise();
}

bool DeviceLink::Pause(int milliseconds) {
  return clock_.SleepUnlessWoken(milliseconds, wake_);
}

void DeviceLink::ExchangePause(int milliseconds) {
  Pause(milliseconds);
  ThrowIfAborted();
}

void DeviceLink::ThrowIfAborted() const {
  // Only reception's exchanges are aborted, never the options dialog's test: an abort that
  // lands just as an exchange ends leaves aborted_ set until the next one begins.
  if (receiving_.load() && aborted_.load())
    throw SerialError("The exchange with the infrared device was aborted");
}

void DeviceLink::KThdComp4Execute() {
  SerialAsyncOperation* operation = nullptr;
  {
    std::lock_guard lock(pendingMutex_);
    operation = PendingEndRead.get();
  }
  if (!operation)
    return;
  try {
    port_.WaitAsync(*operation);
  } catch (const std::exception&) {
    // The loop cuts an overdue wait short on purpose and reopens the port; a failed or
    // aborted end-marker read changes nothing for it.
  }
}

void DeviceLink::RequestWaitAbort() {
  port_.RequestWaitAbort();
}

bool DeviceLink::HasPendingEndRead() const {
  std::lock_guard lock(pendingMutex_);
  return PendingEndRead != nullptr;
}

void DeviceLink::ReleasePendingEndRead() {
  std::unique_ptr<SerialAsyncOperation> operation;
  {
    std::lock_guard lock(pendingMutex_);
    operation = std::move(PendingEndRead);
  }
}

}  // namespace velmora
