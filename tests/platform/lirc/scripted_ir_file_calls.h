#pragma once

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/lirc/ir_file_calls.h"

namespace velmora::testing {

// A kernel IR device as lirc(4) describes it, scripted: its features, what each ioctl answers,
// what each read gives (bytes in any chunks, an error, the end of a pipe), and what writes take.
// Polls never wait: readable while a read is scripted, woken after RaiseWake, else a time-out
// that is recorded.
class ScriptedIrFileCalls final : public IIrFileCalls {
 public:
  static constexpr int kDeviceFd = 7;
  static constexpr int kWakeFd = 9;

  struct ReadStep {
    std::vector<std::uint8_t> Bytes;
    int Error = 0;     // errno instead of bytes (EAGAIN, ENODEV)
    bool End = false;  // read() gives 0
  };

  std::map<std::string, IrFileStatus> Files;
  // What open() answers for a path (an errno to fail with), and whether it was for writing.
  std::map<std::string, int> OpenErrors;
  std::map<std::string, int> WriteOpenErrors;
  std::uint32_t Features = 0;
  std::uint32_t MinTimeout = 1000;
  std::uint32_t MaxTimeout = 1250000;
  // The device's receive time-out, which every reader shares: the kernel's default.
  std::uint32_t RecTimeout = 125000;
  std::map<unsigned long, int> IoctlErrors;
  std::deque<ReadStep> Reads;
  // How much of each write the device takes (all when negative), or an errno to fail with.
  long WriteTakes = -1;
  int WriteError = 0;

  // What happened.
  std::vector<std::pair<unsigned long, std::uint32_t>> Ioctls;
  std::vector<std::vector<std::uint32_t>> Written;
  std::vector<int> PollWaits;
  int Opens = 0;
  int OpenFds = 0;

  void QueueSamples(const std::vector<std::uint32_t>& words, std::size_t chunk) {
    std::vector<std::uint8_t> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
      const std::size_t end = std::min(bytes.size(), at + chunk);
      Reads.push_back(
          {{bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(end)}});
    }
  }

  std::optional<IrFileStatus> Stat(const std::string& path) override {
    const auto found = Files.find(path);
    if (found == Files.end())
      return std::nullopt;
    return found->second;
  }
  // What the opened path is now; another path's status when OpenedAs names one (the path was
  // swapped between the look and the opening).
  std::map<std::string, std::string> OpenedAs;
  std::optional<IrFileStatus> StatOpen(int) override {
    const auto swapped = OpenedAs.find(lastOpened_);
    return Stat(swapped == OpenedAs.end() ? lastOpened_ : swapped->second);
  }
  int Open(const std::string& path, bool write) override {
    ++Opens;
    lastOpened_ = path;
    if (write) {
      if (const auto error = WriteOpenErrors.find(path); error != WriteOpenErrors.end())
        return -error->second;
    }
    if (const auto error = OpenErrors.find(path); error != OpenErrors.end())
      return -error->second;
    ++OpenFds;
    return kDeviceFd;
  }
  void Close(int fd) override {
    if (fd == kDeviceFd)
      --OpenFds;
  }
  int Ioctl(int, unsigned long request, std::uint32_t& value) override;
  long Read(int, void* buffer, std::size_t size) override {
    if (Reads.empty())
      return -EAGAIN;
    ReadStep& step = Reads.front();
    if (step.Error != 0) {
      const int error = step.Error;
      Reads.pop_front();
      return -error;
    }
    if (step.End) {
      Reads.pop_front();
      return 0;
    }
    const std::size_t take = std::min(size, step.Bytes.size());
    std::memcpy(buffer, step.Bytes.data(), take);
    step.Bytes.erase(step.Bytes.begin(), step.Bytes.begin() + static_cast<long>(take));
    if (step.Bytes.empty())
      Reads.pop_front();
    return static_cast<long>(take);
  }
  long Write(int, const void* data, std::size_t size) override {
    if (WriteError != 0)
      return -WriteError;
    std::vector<std::uint32_t> words(size / 4);
    std::memcpy(words.data(), data, words.size() * 4);
    Written.push_back(words);
    return WriteTakes < 0 ? static_cast<long>(size) : WriteTakes;
  }
  IrPollResult Poll(int, int, int milliseconds) override {
    IrPollResult result;
    if (wake_ > 0) {
      result.Woken = true;
    } else if (!Reads.empty()) {
      result.Readable = true;
      result.HangUp = Reads.front().End;
    } else {
      PollWaits.push_back(milliseconds);
    }
    return result;
  }
  int MakeWake() override { return kWakeFd; }
  void RaiseWake(int) override { ++wake_; }
  void DrainWake(int) override { wake_ = 0; }

 private:
  std::atomic<int> wake_{0};
  std::string lastOpened_;
};

}  // namespace velmora::testing
