#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "command_table/command_table.h"
#include "session/settings_holder.h"
#include "web/command_scan.h"
#include "web/credentials_provider.h"
#include "web/http_access.h"
#include "web/http_transport.h"

namespace velmora {

// What a request of one page came to.
struct PageOutcome {
  std::string Text;    // the page as received, empty when no success answer came
  int Status = 0;      // 0 when no answer came
  std::string Reason;  // the transport's reason when no answer came
  bool Succeeded() const { return Status >= 200 && Status <= 299; }
};

// What a connection test came to.
struct ConnectionOutcome {
  bool Reachable = false;  // status 200
  int Status = 0;          // 0 when no answer came
  std::string Reason;      // the transport's reason when no answer came
};

// The recorder's web interface as the session reaches it: one HTTP access (the credentials
// read from the settings at each challenge) shared by the scan, the page and connection tests
// and the commands that reception and the worker run. The operations block on the network:
// the worker or the command-line program's thread, never the user-interface thread.
class RecorderLink {
 public:
  RecorderLink(IHttpTransport& transport, CommandTable& table, const SettingsHolder& settings)
      : transport_(transport),
        table_(table),
        settings_(settings),
        credentials_(settings),
        http_(transport, credentials_) {}
  RecorderLink(const RecorderLink&) = delete;
  RecorderLink& operator=(const RecorderLink&) = delete;

  // Reads the recorder and registers its commands; `reset` clears the table first (the
  // question has been answered already). `progress` hears each page before it is fetched:
  // tuner index (0 the list) and tuner count, on the calling thread. CancelScan() (any
  // thread) or Abort() end it between pages: nothing is registered from a page that was not
  // read.
  ScanResult Scan(bool reset, std::function<void(int tuner, int tuners)> progress = {});
  void CancelScan() { scanCancelled_ = true; }
  PageOutcome FetchPage(const std::string& url);
  // Requests `url` and tells whether the recorder answered 200.
  ConnectionOutcome TestConnection(const std::string& url);

  // Where the dispatcher sends its requests.
  IPageFetcher& Fetcher() { return http_; }
  // The session's stop, any thread: cuts short the scan and every request in flight, and
  // refuses new ones until Resume().
  void Abort();
  void Resume();

 private:
  class SettingsCredentials final : public ICredentialsProvider {
   public:
    explicit SettingsCredentials(const SettingsHolder& settings) : settings_(settings) {}
    AccessCredentials Credentials() const override;

   private:
    const SettingsHolder& settings_;
  };

  IHttpTransport& transport_;
  CommandTable& table_;
  const SettingsHolder& settings_;
  SettingsCredentials credentials_;
  HttpAccess http_;
  std::atomic<bool> scanCancelled_{false};
};

}  // namespace velmora
