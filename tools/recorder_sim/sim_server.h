#pragma once

#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "recorder_model.h"
#include "sim_auth.h"
#include "sim_options.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace velmora::sim {

// The HTTP server of the simulated recorder: the recorder's pages under the base path, the
// /_sim/ endpoints beside them. Requests are served on several threads; one mutex guards the
// model, the faults and the log.
class RecorderServer {
 public:
  RecorderServer(SimOptions options, RecorderModel model);
  ~RecorderServer();
  RecorderServer(const RecorderServer&) = delete;
  RecorderServer& operator=(const RecorderServer&) = delete;

  // Binds 127.0.0.1 and the port of the options (0: a free one); returns the port, or -1.
  int Bind();
  // Serves until Stop.
  void Run();
  // Safe from any thread; ends delays in progress.
  void Stop();

 private:
  struct LogEntry {
    std::string line;
    std::vector<std::string> headers;
  };

  void ChooseCompression(httplib::Request& request) const;
  void ServeRecorder(const httplib::Request& request, httplib::Response& response,
                     std::vector<std::string> sentHeaders);
  void ServeSim(const httplib::Request& request, httplib::Response& response);
  // The page for `pageText` ("cnt?d=2"), changing the model as the page does; false when the
  // recorder has no such page.
  bool RenderPage(const std::string& pageText, std::string& html);
  std::vector<Fault> FaultsFor(const std::string& pageText);
  bool Sleep(int milliseconds);
  void AddLog(LogEntry entry);
  std::string StateText();
  std::string SetState(const httplib::Request& request);
  std::string AddFault(const httplib::Request& request);

  SimOptions options_;
  std::unique_ptr<httplib::Server> server_;
  SimAuthenticator authenticator_;
  std::string sessionId_;

  std::mutex mutex_;  // guards everything below
  RecorderModel model_;
  std::vector<LogEntry> log_;
  long sequence_ = 0;
  std::ofstream logFile_;

  std::mutex stopMutex_;
  std::condition_variable stopped_;
  bool stopping_ = false;
};

}  // namespace velmora::sim
