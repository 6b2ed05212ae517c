/*
 * Answers the HTTP requests of the simulated recorder. One catch-all GET handler sends "/_sim/"
 * paths to ServeSim, redirects "/" to the tuner page, and gives the rest to ServeRecorder, which
 * checks credentials, looks up faults, renders the page, applies the faults to the answer and logs
 * the request. RenderPage acts on the model as it renders, so fetching a page can change state
 * that StateText then reports. Handlers run on several threads and share the model, the fault list
 * and the log under one mutex that is not recursive: FaultsFor and RenderPage expect the caller to
 * hold it, while AddLog, StateText, SetState and AddFault take it themselves. Bind has to succeed
 * before Run.
 */
#include "sim_server.h"

#include <httplib.h>

#include <charconv>
#include <iostream>
#include <sstream>

#include "platform/locale/cp932_codec.h"
#include "recorder_pages.h"
#include "web/ascii_text.h"
#include "web/web_pages.h"

namespace velmora::sim {
namespace {

constexpr std::string_view kCookieName = "VelmoraSession";
constexpr const char* kHtmlType = "text/html; charset=Shift_JIS";
constexpr const char* kTextType = "text/plain; charset=utf-8";
constexpr std::size_t kLogLimit = 200000;

// A 1x1 transparent PNG for the channel logos.
constexpr unsigned char kLogoPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
    0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78,
    0x9c, 0x63, 0x60, 0x00, 0x02, 0x00, 0x00, 0x05, 0x00, 0x01, 0xe9, 0xfa, 0xdc, 0xd8,
    0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Succeeds when the whole text is a decimal int: "12" passes, while "", " 12", "+12", "12x" and a
// number too large for int fail. A minus sign is accepted, so callers check ranges themselves.
// After a failure `value` may still have been written ("12x" leaves 12), so go by the return
// value.
bool ParseInt(std::string_view text, int& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// A client may send several Cookie headers, or several cookies in one header, so each header is
// searched for the "name=id" text anywhere in its value.
bool HasSessionCookie(const httplib::Request& request, const std::string& sessionId) {
  const std::string wanted = std::string(kCookieName) + "=" + sessionId;
  for (auto [it, end] = request.headers.equal_range("Cookie"); it != end; ++it) {
    if (it->second.find(wanted) != std::string::npos)
      return true;
  }
  return false;
}

// The request's header lines for the log, credentials hidden.
std::vector<std::string> HeaderLines(const httplib::Request& request) {
  // For "Authorization: Basic abc" the entry becomes "Authorization: Basic (hidden)": the scheme
  // word stays, which is enough to see what the client tried.
  std::vector<std::string> lines;
  for (const auto& [name, value] : request.headers) {
    if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
        name == "LOCAL_PORT") {
      continue;  // cpp-httplib's own entries, not sent by the client
    }
    if (EqualsIgnoreAsciiCase(name, "Authorization")) {
      lines.push_back(name + ": " + value.substr(0, value.find(' ')) + " (hidden)");
    } else {
      lines.push_back(name + ": " + value);
    }
  }
  return lines;
}

}  // namespace

// The initializers run in the order in which the header declares the members. `options_` comes
// first, and the authenticator reads the member and not the parameter, which has been moved from
// by then. The session id is drawn once per server object, so a cookie from an earlier run is not
// recognised.
RecorderServer::RecorderServer(SimOptions options, RecorderModel model)
    : options_(std::move(options)),
      server_(std::make_unique<httplib::Server>()),
      authenticator_(options_.auth, options_.user, options_.password, options_.realm, options_.qop),
      sessionId_(RandomHex(8)),
      model_(std::move(model)) {
  if (!options_.logFile.empty())
    logFile_.open(options_.logFile, std::ios::app);
  server_->set_keep_alive_max_count(100);
  server_->Get(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
    // Copied before ChooseCompression rewrites Accept-Encoding; taken afterwards, the log would
    // show the altered header.
    std::vector<std::string> sentHeaders = HeaderLines(request);
    ChooseCompression(const_cast<httplib::Request&>(request));
    if (request.path.rfind("/_sim/", 0) == 0 || request.path == "/_sim") {
      ServeSim(request, response);
    } else if (request.path == "/") {
      response.set_redirect(options_.basePath + "cnt?");
    } else {
      ServeRecorder(request, response, std::move(sentHeaders));
    }
  });
}

// Defined here because the header only forward-declares httplib::Server, and the unique_ptr needs
// the complete type to delete it.
RecorderServer::~RecorderServer() = default;

void RecorderServer::ChooseCompression(httplib::Request& request) const {
  // The system's cpp-httplib compresses every text answer in whatever the request accepts
  // (brotli first). The answer is compressed only with --gzip, and then with gzip: the
  // library reads the request's Accept-Encoding when it writes the answer, so that is where
  // the choice is made. The log keeps the headers as the client sent them.
  const bool acceptsGzip =
      request.get_header_value("Accept-Encoding").find("gzip") != std::string::npos;
  // Erased in every case: without the header the library sends the answer uncompressed, and since
  // the headers are a multimap, adding "gzip" without erasing would leave the client's own value
  // beside it.
  request.headers.erase("Accept-Encoding");
  if (options_.gzip && acceptsGzip)
    request.headers.emplace("Accept-Encoding", "gzip");
}

int RecorderServer::Bind() {
  // Port 0 lets the system pick a free port, and its number is what the caller gets back. With a
  // fixed port the library only reports success or failure, so the configured number is returned.
  if (options_.port == 0)
    return server_->bind_to_any_port("127.0.0.1");
  return server_->bind_to_port("127.0.0.1", options_.port) ? options_.port : -1;
}

void RecorderServer::Run() {
  server_->listen_after_bind();
}

void RecorderServer::Stop() {
  {
    // The flag is set under the lock that Sleep waits with; otherwise a handler that had just
    // tested it, but was not yet waiting, could miss the notification and sleep its full delay.
    // Delays are ended before the server is stopped, so that sleeping handlers can finish. The
    // flag is not reset, so later calls of Sleep return at once.
    const std::lock_guard lock(stopMutex_);
    stopping_ = true;
  }
  stopped_.notify_all();
  server_->stop();
}

bool RecorderServer::Sleep(int milliseconds) {
  // True when the full time has passed, false when Stop cut it short. The predicate also covers
  // spurious wake-ups and a Stop that came before the wait.
  std::unique_lock lock(stopMutex_);
  return !stopped_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                            [this] { return stopping_; });
}

// Call with `mutex_` held. The match is by prefix: a fault for "cnt?d=1" also hits "cnt?d=10", and
// an empty page matches everything. Copies are returned so that the caller can release the mutex
// and go on using them while another thread edits the list.
std::vector<Fault> RecorderServer::FaultsFor(const std::string& pageText) {
  std::vector<Fault> found;
  for (const Fault& fault : options_.faults) {
    if (pageText.rfind(fault.page, 0) == 0)
      found.push_back(fault);
  }
  return found;
}

void RecorderServer::ServeRecorder(const httplib::Request& request, httplib::Response& response,
                                   std::vector<std::string> sentHeaders) {
  // The target is the request as sent, query included and not decoded, because the page text, the
  // fault prefixes and the Digest check all work on that form.
  const std::string& target = request.target;
  const bool cookie = HasSessionCookie(request, sessionId_);
  const AuthOutcome auth = authenticator_.Check(request.get_header_value("Authorization"), target);
  std::string faultNames;
  std::string body;
  int status = 200;
  bool drop = false;

  // Credentials come before the path check, so a wrong path without valid credentials answers 401
  // and not 404. Faults are looked up only for accepted requests under the base path.
  if (!auth.Accepted) {
    status = 401;
    for (const std::string& challenge : authenticator_.Challenges()) {
      response.headers.emplace("WWW-Authenticate", challenge);
    }
    body = MessagePage("401 Unauthorized", "認証が必要です。");
  } else if (target.rfind(options_.basePath, 0) != 0) {
    status = 404;
    body = MessagePage("404 Not Found", "このページはありません。");
  } else {
    const std::string pageText = target.substr(options_.basePath.size());
    std::vector<Fault> faults;
    {
      // Held just for the lookup. Kept during the delays below, it would block the other requests
      // and the /_sim/ endpoints for as long as this one sleeps.
      const std::lock_guard lock(mutex_);
      faults = FaultsFor(pageText);
    }
    // Delays add up: two matching ones of 200 and 300 ms hold the answer back for 500 ms. Each
    // fault that matches is named in the log, even if another one overrides its effect.
    for (const Fault& fault : faults) {
      faultNames += std::string(faultNames.empty() ? "" : ",") + FaultName(fault.kind);
      if (fault.kind == Fault::Kind::kDelay)
        Sleep(fault.value);
    }
    // Finds the first fault of a kind, so of two status faults the earlier one wins. The pointer
    // refers into the local `faults` and is valid only in this block.
    const auto has = [&](Fault::Kind kind) -> const Fault* {
      for (const Fault& fault : faults) {
        if (fault.kind == kind)
          return &fault;
      }
      return nullptr;
    };
    // A status fault replaces the page without rendering it, so the tuner change or button press
    // in the request does not happen. The other kinds let the page render and the model change
    // first, even when a drop then withholds the body.
    if (const Fault* fault = has(Fault::Kind::kStatus)) {
      status = fault->value;
      body = MessagePage(std::to_string(status), "エラーです。");
    } else {
      bool known = false;
      {
        // Changing the model and rendering it happen under one lock, so the page shows the state
        // this request produced and not a mixture with another request's change.
        const std::lock_guard lock(mutex_);
        known = RenderPage(pageText, body);
      }
      if (!known) {
        status = 404;
        body = MessagePage("404 Not Found", "このページはありません。");
      } else {
        if (has(Fault::Kind::kStrayGreaterThan))
          body = WithStrayGreaterThan(std::move(body));
        if (has(Fault::Kind::kCutInsideTag))
          body = CutInsideTag(std::move(body));
      }
    }
    drop = has(Fault::Kind::kDrop) != nullptr;
  }

  response.status = status;
  // Set on 401, 404 and fault answers as well. The cookie does not affect access; it shows in the
  // log whether the client sends it back.
  if (!cookie) {
    response.set_header("Set-Cookie", std::string(kCookieName) + "=" + sessionId_ + "; Path=/");
  }
  if (drop) {
    // The status line and headers go out, then the connection closes before any body.
    response.set_chunked_content_provider(kHtmlType,
                                          [](std::size_t, httplib::DataSink&) { return false; });
  } else {
    response.set_content(body, kHtmlType);
  }

  std::string auth_text =
      auth.Scheme == "-" ? "-" : auth.Scheme + (auth.Accepted ? ":ok" : ":denied");
  // A finished line reads like "7 GET /nobody/cnt?d=3 auth=Digest:ok cookie=yes status=200";
  // AddLog puts the number in front. The entry is stored before the handler returns and the
  // library writes the answer, so a client that has its answer finds the request in the log.
  LogEntry entry;
  entry.headers = std::move(sentHeaders);
  std::ostringstream line;
  line << "GET " << target << " auth=" << auth_text << " cookie=" << (cookie ? "yes" : "no")
       << " status=" << status;
  if (!faultNames.empty())
    line << " fault=" << faultNames;
  entry.line = line.str();
  AddLog(std::move(entry));
}

// Call with `mutex_` held. On false `html` is untouched and the caller answers 404. An empty page
// text, "cnt" and "cnt?" show the current tuner and change nothing.
bool RecorderServer::RenderPage(const std::string& pageText, std::string& html) {
  constexpr std::string_view kPrefix = "cnt?";
  if (pageText.empty() || pageText == "cnt") {
    html = TunerPage(model_);
    return true;
  }
  if (pageText.rfind(kPrefix, 0) != 0)
    return false;
  const std::string query = pageText.substr(kPrefix.size());
  if (query.empty()) {
    html = TunerPage(model_);
    return true;
  }
  // "d=3" splits into key "d" and value "3". Without "=" the whole query is the key and the value
  // is empty, which fails as a number below. The same goes for "d=3&x=1", whose value is "3&x=1".
  const std::size_t equals = query.find('=');
  const std::string key = query.substr(0, equals);
  const std::string value = equals == std::string::npos ? "" : query.substr(equals + 1);
  int number = 0;
  // Tested before the number is parsed, because this page accepts any value or none.
  if (key == "test") {
    html = MessagePage("Velmora", "接続できました。");
    return true;
  }
  if (!ParseInt(value, number))
    return false;
  if (key == "d") {
    // Zero asks for the list of tuners and leaves the current tuner as it is; other numbers go to
    // SelectTuner, which may refuse them.
    if (number == 0) {
      html = TunerListPage(model_);
      return true;
    }
    if (!model_.SelectTuner(number))
      return false;
  } else if (key == "bt") {
    if (!model_.PressButton(number))
      return false;
  } else if (key == "z") {
    if (!model_.TuneByHash(number))
      return false;
  } else {
    return false;
  }
  html = TunerPage(model_);
  return true;
}

void RecorderServer::AddLog(LogEntry entry) {
  // Takes the mutex itself, so it must not be called with it held. Numbering and writing under one
  // lock keep the memory log, the file and the echo in the same order.
  const std::lock_guard lock(mutex_);
  entry.line = std::to_string(++sequence_) + " " + entry.line;
  if (logFile_.is_open())
    logFile_ << entry.line << std::endl;
  if (options_.echo)
    std::cout << entry.line << std::endl;
  // Dropping half at once avoids shifting the whole vector on each request: at 200000 entries the
  // oldest 100000 go, and with the new one 100001 remain. The sequence numbers carry on, so a gap
  // at the start of the log shows that entries were dropped.
  if (log_.size() >= kLogLimit)
    log_.erase(log_.begin(), log_.begin() + kLogLimit / 2);
  log_.push_back(std::move(entry));
}

void RecorderServer::ServeSim(const httplib::Request& request, httplib::Response& response) {
  // These endpoints need no credentials, meet no faults and are not logged, so a test can inspect
  // and steer the recorder without disturbing what it measures. The lock is taken inside single
  // branches, because StateText, SetState and AddFault lock for themselves.
  const std::string& path = request.path;
  if (path == "/_sim/log") {
    const bool headers = request.get_param_value("headers") == "1";
    std::string text;
    const std::lock_guard lock(mutex_);
    for (const LogEntry& entry : log_) {
      text += entry.line + "\n";
      if (headers) {
        for (const std::string& header : entry.headers)
          text += "  " + header + "\n";
      }
    }
    response.set_content(text, kTextType);
  } else if (path == "/_sim/clear-log") {
    const std::lock_guard lock(mutex_);
    // Clears the memory log only: the log file keeps its lines and the numbering goes on.
    log_.clear();
    response.set_content("ok\n", kTextType);
  } else if (path == "/_sim/state") {
    response.set_content(StateText(), kTextType);
  } else if (path == "/_sim/set") {
    const std::string error = SetState(request);
    response.status = error.empty() ? 200 : 400;
    response.set_content(error.empty() ? "ok\n" : error + "\n", kTextType);
  } else if (path == "/_sim/fault") {
    const std::string error = AddFault(request);
    response.status = error.empty() ? 200 : 400;
    response.set_content(error.empty() ? "ok\n" : error + "\n", kTextType);
  } else if (path == "/_sim/logo.png") {
    // The length is passed explicitly because the image contains zero bytes, at which a plain C
    // string would end.
    response.set_content(std::string(reinterpret_cast<const char*>(kLogoPng), sizeof kLogoPng),
                         "image/png");
  } else if (path == "/_sim/" || path == "/_sim") {
    response.set_content(SimHelpText(), kTextType);
  } else {
    response.status = 404;
    response.set_content("no such endpoint; see /_sim/\n", kTextType);
  }
}

std::string RecorderServer::StateText() {
  const std::lock_guard lock(mutex_);
  std::ostringstream out;
  out << "current_tuner=" << model_.CurrentTuner << "\n";
  std::string viewed;
  // Tuners are numbered from 1, while `CurrentChannel` is an index from 0.
  for (int n = 1; n <= model_.TunerCount(); ++n) {
    if (model_.Tuner(n).Viewed)
      viewed += (viewed.empty() ? "" : ",") + std::to_string(n);
  }
  out << "viewed=" << viewed << "\n";
  std::string presses;
  for (const auto& [tuner, button] : model_.Presses) {
    presses += (presses.empty() ? "" : ",") + std::to_string(tuner) + ":" + std::to_string(button);
  }
  out << "presses=" << presses << "\n";
  for (int n = 1; n <= model_.TunerCount(); ++n) {
    const SimTuner& tuner = model_.Tuner(n);
    const std::string key = "tuner." + std::to_string(n) + ".";
    out << key << "name=" << Cp932ToUtf8(tuner.Name) << "\n";
    out << key << "channels=" << tuner.Channels.size() << "\n";
    out << key << "channel=" << tuner.CurrentChannel << "\n";
    // A tuner without channels has no valid index, so its channel_name line is left out.
    if (tuner.CurrentChannel < tuner.Channels.size()) {
      out << key << "channel_name=" << Cp932ToUtf8(tuner.Channels[tuner.CurrentChannel].Name)
          << "\n";
    }
    out << key << "recording=" << (tuner.Recording ? 1 : 0) << "\n";
    out << key << "still=" << (tuner.Still ? 1 : 0) << "\n";
  }
  // Counts the requests ServeRecorder has logged since the start, including those since cleared
  // from the log; "/" and the /_sim/ endpoints are not counted.
  out << "requests=" << sequence_ << "\n";
  return out.str();
}

// Returns an empty string on success, otherwise the message for the 400 answer. The parameters are
// applied in the order viewed, current, channel, and an error ends the call with the earlier ones
// already in force.
std::string RecorderServer::SetState(const httplib::Request& request) {
  const std::lock_guard lock(mutex_);
  if (request.has_param("viewed")) {
    std::vector<int> numbers;
    std::stringstream list(request.get_param_value("viewed"));
    std::string item;
    // Empty items are skipped: "1,,3" gives tuners 1 and 3, and "viewed=" passes an empty list to
    // SetViewed.
    while (std::getline(list, item, ',')) {
      int number = 0;
      if (!item.empty() && !ParseInt(item, number))
        return "invalid tuner '" + item + "'";
      if (!item.empty())
        numbers.push_back(number);
    }
    if (!model_.SetViewed(numbers))
      return "no such tuner in " + request.get_param_value("viewed");
  }
  if (request.has_param("current")) {
    int number = 0;
    if (!ParseInt(request.get_param_value("current"), number) || !model_.SelectTuner(number)) {
      return "no such tuner";
    }
  }
  if (request.has_param("channel")) {
    const std::string value = request.get_param_value("channel");
    const std::size_t colon = value.find(':');
    int tuner = 0;
    int index = 0;
    // The order of the tests matters: the tuner must be known to exist before its channel list is
    // read. "2:0" picks the first channel of tuner 2, without making that tuner the current one.
    if (colon == std::string::npos || !ParseInt(value.substr(0, colon), tuner) ||
        !ParseInt(value.substr(colon + 1), index) || !model_.HasTuner(tuner) || index < 0 ||
        static_cast<std::size_t>(index) >= model_.Tuner(tuner).Channels.size()) {
      return "channel is TUNER:INDEX of an existing channel";
    }
    model_.Tuner(tuner).CurrentChannel = static_cast<std::size_t>(index);
  }
  return std::string();
}

std::string RecorderServer::AddFault(const httplib::Request& request) {
  // The list lives in `options_`, which the header places above the mutex, but it changes at run
  // time and so needs the lock here and in FaultsFor.
  const std::lock_guard lock(mutex_);
  // Removes the faults given on the command line too, and ignores the other parameters of the
  // request.
  if (request.get_param_value("clear") == "1") {
    options_.faults.clear();
    return std::string();
  }
  const std::string kind = request.get_param_value("kind");
  Fault fault;
  fault.page = request.get_param_value("page");
  // "page=all" and a missing page both end up as the empty prefix, which matches every page.
  if (fault.page == "all")
    fault.page.clear();
  int value = 0;
  if (request.has_param("value") && !ParseInt(request.get_param_value("value"), value)) {
    return "invalid value";
  }
  fault.value = value;
  if (kind == "status") {
    // A missing value counts as 0 and is refused here, so a status fault needs an explicit one. A
    // delay without a value is accepted and waits 0 ms.
    if (value < 100 || value > 599)
      return "status needs value=100..599";
    fault.kind = Fault::Kind::kStatus;
  } else if (kind == "delay") {
    fault.kind = Fault::Kind::kDelay;
  } else if (kind == "drop") {
    fault.kind = Fault::Kind::kDrop;
  } else if (kind == "gt") {
    fault.kind = Fault::Kind::kStrayGreaterThan;
  } else if (kind == "cut") {
    fault.kind = Fault::Kind::kCutInsideTag;
  } else {
    return "kind is status, delay, drop, gt or cut";
  }
  // Reached only with a valid kind, so a refused request leaves the list as it was. New faults are
  // appended and do not replace earlier ones for the same page; to change a status fault, clear
  // the list first.
  options_.faults.push_back(fault);
  return std::string();
}

}  // namespace velmora::sim
