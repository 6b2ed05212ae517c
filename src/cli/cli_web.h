#pragma once

#include <memory>
#include <string>

#include "cli/cli_context.h"
#include "web/credentials_provider.h"
#include "web/http_access.h"

namespace velmora {

class CurlHttpTransport;

// The recorder link of a command-line command: the curl transport and HttpAccess, with the
// user name and password read from the settings (AccessID, AccessPassword) at each challenge.
// Commands that talk to the recorder (test-connection, fetch, scan) build one from their
// context.
class CliWebAccess final : public ICredentialsProvider {
 public:
  explicit CliWebAccess(CliContext& context);
  ~CliWebAccess() override;
  CliWebAccess(const CliWebAccess&) = delete;
  CliWebAccess& operator=(const CliWebAccess&) = delete;

  HttpAccess& Access() { return *access_; }
  // Ends the requests in flight at once and refuses new ones, until ResumeTransfers().
  void AbortTransfers();
  void ResumeTransfers();
  // The ControlAddress setting, read afresh.
  std::string ControlAddress() const;

  AccessCredentials Credentials() const override;

 private:
  CliContext& context_;
  std::unique_ptr<CurlHttpTransport> transport_;
  std::unique_ptr<HttpAccess> access_;
};

// Why a fetch gave no page, for the error stream: "no answer from URL: REASON" or "status N
// from URL". `url` is UTF-8: the control address the user configured, which never holds
// credentials, and neither do the transport's reasons.
std::string NoPageText(const std::string& url, int status, const std::string& reason);

}  // namespace velmora
