#pragma once

#include <string>
#include <vector>

#include "sim_auth.h"

namespace velmora::sim {

// A misbehaviour of the recorder on the pages whose page text (the request target after the
// base path, "cnt?d=3") begins with `Page`; an empty `Page` means every page.
struct Fault {
  enum class Kind { kStatus, kDrop, kDelay, kStrayGreaterThan, kCutInsideTag };
  Kind kind = Kind::kStatus;
  int value = 0;  // the status code, or the delay in milliseconds
  std::string page;
};

struct SimOptions {
  int port = 8969;
  std::string basePath = "/nobody/";
  AuthMode auth = AuthMode::kNone;
  std::string user = "velmora";
  std::string password;
  std::string realm = "Velmora";
  std::string qop = "auth";
  std::string configFile;
  int tuners = 0;
  int channels = 0;
  std::vector<int> viewed;
  bool viewedGiven = false;
  bool gzip = false;
  std::string logFile;
  bool echo = false;  // print each request on stdout
  bool echoGiven = false;
  std::vector<Fault> faults;
  bool help = false;
  bool version = false;
};

// Reads the command line; raises std::runtime_error with a message for the user.
SimOptions ParseSimOptions(const std::vector<std::string>& args);

std::string SimHelpText();

// "cnt?d=3" etc. for "404:cnt?d=3" style values: the part after the first ":", or empty.
Fault ParseFault(Fault::Kind kind, const std::string& text);

const char* FaultName(Fault::Kind kind);

}  // namespace velmora::sim
