#pragma once

#include <string>

namespace velmora {

// The user name and password for the recorder, code page 932 bytes.
struct AccessCredentials {
  std::string UserName;
  std::string Password;
};

// Where the HTTP access reads the credentials at each challenge: the access options dialog in
// the desktop program, the settings in the command-line program. Read afresh every time, so
// that what the user has just typed is in force; implementations keep no copy of their own.
class ICredentialsProvider {
 public:
  virtual ~ICredentialsProvider() = default;
  virtual AccessCredentials Credentials() const = 0;
};

}  // namespace velmora
