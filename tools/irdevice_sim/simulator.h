#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ir_device.h"
#include "sample_fifo.h"

namespace velmora::irsim {

struct SimulatorOptions {
  std::string controlPath;  // a Unix socket for control lines, or empty
  std::string linkPath;     // a symbolic link kept pointing at the current terminal, or empty
  std::string samplesPath;  // a FIFO that carries every press as kernel-style samples too
  bool quiet = false;
  std::optional<unsigned> seed;
};

// The simulator process: one pseudo-terminal whose other side is the device, the control
// channel (stdin and an optional Unix socket), scheduled answers, and the log on stderr.
class Simulator final : public DeviceOutput {
 public:
  explicit Simulator(SimulatorOptions options);
  ~Simulator() override;
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // Creates the terminal, prints its path as the first line on stdout, and serves until
  // "quit", a terminating signal, or the end of stdin when there is no control socket.
  int Run();

  void Send(std::vector<std::uint8_t> bytes, int delayMilliseconds) override;
  void HangUp(int delayMilliseconds) override;

  // The usage text of --help.
  static std::string UsageText();

 private:
  using Clock = std::chrono::steady_clock;
  struct Scheduled {
    Clock::time_point due;
    std::uint64_t order;
    std::vector<std::uint8_t> bytes;
    bool hangUp = false;
  };
  struct Client {
    int fd;
    std::string pending;
  };

  void Plug();
  void Unplug(const std::string& why);
  void UpdateLink();
  void ReadTerminal();
  void WriteTerminal(const std::vector<std::uint8_t>& bytes);
  void RunDue();
  int PollTimeout() const;

  void OpenControlSocket();
  void AcceptClient();
  void ReadClient(std::size_t index);
  void ReadStdin();
  void HandleLines(std::string& pending, int replyFd);
  // One control line; the reply's last line starts with "ok" or "error". Defined in
  // control.cpp.
  std::string Execute(const std::string& line);
  std::string ExecutePress(const std::vector<std::string>& words);
  std::string ExecuteFault(const std::vector<std::string>& words);
  std::string StatusText() const;

  void Log(const std::string& message) const;

  SimulatorOptions options_;
  Clock::time_point started_ = Clock::now();
  std::mt19937 random_;
  IrDevice device_;
  SampleFifo samples_;
  int master_ = -1;
  std::string terminalPath_;
  bool programAttached_ = false;
  std::optional<Clock::time_point> hangUpCheck_;
  std::vector<Scheduled> scheduled_;
  std::uint64_t nextOrder_ = 0;
  int signalFd_ = -1;
  int listenFd_ = -1;
  std::vector<Client> clients_;
  bool stdinOpen_ = true;
  std::string stdinPending_;
  bool quit_ = false;
};

}  // namespace velmora::irsim
