// velmora-recorder-sim: the web interface of a Velmora recorder on 127.0.0.1, for tests and
// for trying the program without a recorder.
#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "recorder_model.h"
#include "sim_options.h"
#include "sim_server.h"

namespace {

velmora::sim::RecorderModel MakeModel(const velmora::sim::SimOptions& options) {
  using velmora::sim::RecorderModel;
  if (!options.configFile.empty()) {
    std::ifstream in(options.configFile, std::ios::binary);
    if (!in)
      throw std::runtime_error("cannot read " + options.configFile);
    std::ostringstream text;
    text << in.rdbuf();
    try {
      return RecorderModel::FromDescription(text.str());
    } catch (const std::runtime_error& e) {
      throw std::runtime_error(options.configFile + ": " + e.what());
    }
  }
  if (options.tuners > 0)
    return RecorderModel::Generated(options.tuners, options.channels);
  return RecorderModel::Demo();
}

const char* AuthName(velmora::sim::AuthMode mode) {
  switch (mode) {
    case velmora::sim::AuthMode::kNone:
      return "none";
    case velmora::sim::AuthMode::kBasic:
      return "basic";
    case velmora::sim::AuthMode::kDigest:
      return "digest";
    case velmora::sim::AuthMode::kNtlmDigest:
      return "ntlm-digest";
  }
  return "?";
}

int Run(const std::vector<std::string>& args) {
  velmora::sim::SimOptions options = velmora::sim::ParseSimOptions(args);
  if (options.help) {
    std::cout << velmora::sim::SimHelpText();
    return 0;
  }
  if (options.version) {
    std::cout << "velmora-recorder-sim " VELMORA_VERSION "\n";
    return 0;
  }
  if (!options.echoGiven)
    options.echo = isatty(STDOUT_FILENO) != 0;
  velmora::sim::RecorderModel model = MakeModel(options);
  if (options.viewedGiven && !model.SetViewed(options.viewed)) {
    throw std::runtime_error("--viewed names a tuner the recorder does not have");
  }
  const int tuners = model.TunerCount();

  // Signals are taken by one thread with sigwait, so that stopping is an ordinary call.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // A reader that went away (a closed log pipe, a client gone) is no reason to stop.
  std::signal(SIGPIPE, SIG_IGN);

  const std::string basePath = options.basePath;
  const velmora::sim::AuthMode auth = options.auth;
  velmora::sim::RecorderServer server(std::move(options), std::move(model));
  const int port = server.Bind();
  if (port <= 0)
    throw std::runtime_error("cannot listen on the port (in use?)");
  std::cout << "listening on http://127.0.0.1:" << port << basePath << std::endl;
  std::cout << tuners << " tuners, authentication " << AuthName(auth)
            << "; state at http://127.0.0.1:" << port << "/_sim/state; Ctrl+C stops" << std::endl;

  std::thread waiter([&server, signals] {
    int signal = 0;
    sigwait(&signals, &signal);
    server.Stop();
  });
  server.Run();
  // Run also ends when the server fails; wake the waiter so that it can be joined.
  pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    std::cerr << "velmora-recorder-sim: " << e.what() << "\n";
    return 2;
  }
}
