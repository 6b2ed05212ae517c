#include "cli/cli_web.h"

#include "platform/curl_http_transport.h"

namespace velmora {

CliWebAccess::CliWebAccess(CliContext& context)
    : context_(context),
      transport_(std::make_unique<CurlHttpTransport>()),
      access_(std::make_unique<HttpAccess>(*transport_, *this)) {}

CliWebAccess::~CliWebAccess() = default;

void CliWebAccess::AbortTransfers() {
  transport_->AbortTransfers();
}

void CliWebAccess::ResumeTransfers() {
  transport_->ResumeTransfers();
}

std::string CliWebAccess::ControlAddress() const {
  return context_.CurrentSettings().App.ControlAddress;
}

AccessCredentials CliWebAccess::Credentials() const {
  const AppSettings& app = context_.CurrentSettings().App;
  return {app.AccessID, app.AccessPassword};
}

std::string NoPageText(const std::string& url, int status, const std::string& reason) {
  if (status != 0)
    return "status " + std::to_string(status) + " from " + url;
  return "no answer from " + url + (reason.empty() ? "" : ": " + reason);
}

}  // namespace velmora
