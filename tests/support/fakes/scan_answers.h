#pragma once

#include "web/command_scan.h"
#include "web/credentials_provider.h"

namespace velmora::testing {

// A recorder that asks for no login.
class NoCredentials final : public ICredentialsProvider {
 public:
  AccessCredentials Credentials() const override { return {}; }
};

// A user who lets every scan replace the table.
class ResetConfirmed final : public IScanQuestions {
 public:
  bool ConfirmReset() override { return true; }
};

}  // namespace velmora::testing
