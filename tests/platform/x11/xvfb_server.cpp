#include "xvfb_server.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace velmora::testing {

XvfbServer::XvfbServer() {
  logFile_ = "/tmp/velmora-xvfb-" + std::to_string(getpid()) + ".log";
  // -displayfd 1: the server takes the first free display number and writes it on its
  // standard output once it accepts connections.
  process_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-noreset", "-screen",
                               "0", "800x600x24"},
      true, logFile_);
  const std::optional<std::string> number = process_->ReadLine(20000);
  if (!number || number->empty()) {
    process_->Stop();
    std::ifstream log(logFile_);
    std::stringstream text;
    text << log.rdbuf();
    unlink(logFile_.c_str());
    throw std::runtime_error("Xvfb did not report a display; its log:\n" + text.str());
  }
  displayName_ = ":" + *number;
}

XvfbServer::~XvfbServer() {
  Stop();
}

void XvfbServer::Stop() {
  if (process_) {
    process_->Stop();
    process_.reset();
    unlink(logFile_.c_str());
  }
}

}  // namespace velmora::testing
