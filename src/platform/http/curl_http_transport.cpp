/*
 * Performs blocking HTTP GETs with libcurl and lets another thread cut them short. Get borrows a
 * handle from Acquire and points it at a Transfer on its own stack; OnHeader and OnBody fill the
 * response while curl_easy_perform runs, and Release takes the handle back. Sockets are opened and
 * closed through Impl's callbacks, which keep the set that AbortTransfers shuts down. After an
 * abort, Get refuses requests until ResumeTransfers is called.
 */
#include "platform/http/curl_http_transport.h"

#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <mutex>
#include <set>
#include <string_view>

namespace velmora {
namespace {

constexpr const char* kUserAgent = "Mozilla/3.0 (compatible; Indy Library)";
constexpr const char* kAcceptLine = "Accept: text/html, */*";

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What one transfer collects through the callbacks.
struct Transfer {
  HttpResponse* response = nullptr;
  std::size_t maxBody = 0;
  bool tooLarge = false;
};

// Receives the body in decoded pieces. The body never grows past maxBody, so the subtraction
// cannot wrap: with maxBody 100 and 90 bytes held, a piece of 10 is appended and one of 11 is
// refused whole.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  std::string& body = transfer->response->Body;
  if (bytes > transfer->maxBody - body.size()) {
    transfer->tooLarge = true;
    return 0;  // curl ends the transfer with a write error
  }
  body.append(data, bytes);
  return bytes;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                           text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  const std::string_view line(data, bytes);
  auto& headers = transfer->response->Headers;
  if (line.rfind("HTTP/", 0) == 0) {
    headers.clear();  // a new answer (after an interim 1xx) starts its own header list
  } else if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
    // An indented line continues the previous value and is joined to it with one space; with no
    // header before it, it is dropped.
    if (!headers.empty()) {
      headers.back().second.append(" ").append(TrimBlanks(line));
    }
  } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    // Only the first colon splits, so "X: a:b" gives "X" and "a:b". Repeated names stay separate
    // entries in arrival order; the blank line that ends the headers has no colon and adds
    // nothing.
    headers.emplace_back(std::string(TrimBlanks(line.substr(0, colon))),
                         std::string(TrimBlanks(line.substr(colon + 1))));
  }
  return bytes;
}

}  // namespace

struct CurlHttpTransport::Impl {
  // Held through a unique_ptr because curl keeps the address of `error`, which must not move while
  // the handle passes between pool and request.
  struct Handle {
    CURL* curl = nullptr;
    std::array<char, CURL_ERROR_SIZE> error{};
  };

  CurlTransportOptions options;
  CURLSH* share = nullptr;
  // AbortTransfers: every socket the handles hold is shut down, and no new one is made.
  std::atomic<bool> aborted{false};
  std::mutex socketsMutex;
  // Includes the sockets of idle kept-alive connections, since a socket leaves the set only when
  // curl closes it.
  std::set<curl_socket_t> sockets;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> shareLocks;
  std::mutex poolMutex;
  std::vector<std::unique_ptr<Handle>> idle;

  // Each kind of shared data has its own mutex, so cookie access does not wait for the DNS cache.
  // The access argument is ignored: readers lock exclusively too.
  static void LockShare(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<Impl*>(user)->shareLocks[static_cast<std::size_t>(data)].lock();
  }
  static void UnlockShare(CURL*, curl_lock_data data, void* user) {
    static_cast<Impl*>(user)->shareLocks[static_cast<std::size_t>(data)].unlock();
  }

  static curl_socket_t OpenSocket(void* user, curlsocktype, curl_sockaddr* address) {
    auto* impl = static_cast<Impl*>(user);
    // Under the lock, so that an abort either finds the socket or keeps it from being made.
    const std::lock_guard lock(impl->socketsMutex);
    if (impl->aborted)
      return CURL_SOCKET_BAD;
    const curl_socket_t fd =
        socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (fd != CURL_SOCKET_BAD)
      impl->sockets.insert(fd);
    return fd;
  }
  static int CloseSocket(void* user, curl_socket_t fd) {
    auto* impl = static_cast<Impl*>(user);
    // Under the lock, so that an abort never shuts down a number reused by someone else.
    const std::lock_guard lock(impl->socketsMutex);
    impl->sockets.erase(fd);
    return close(fd);
  }
  // A nonzero result makes curl end the transfer. This catches an abort while there is no socket
  // to shut down, such as during name lookup; curl calls it only with NOPROGRESS set to 0.
  static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Impl*>(user)->aborted ? 1 : 0;
  }

  // Takes the most recently returned handle first. The options set here stay on the handle while
  // it is pooled, so Get sets only what changes per request. Null means curl could not create a
  // handle.
  std::unique_ptr<Handle> Acquire() {
    {
      const std::lock_guard lock(poolMutex);
      if (!idle.empty()) {
        std::unique_ptr<Handle> handle = std::move(idle.back());
        idle.pop_back();
        return handle;
      }
    }
    auto handle = std::make_unique<Handle>();
    handle->curl = curl_easy_init();
    if (!handle->curl)
      return nullptr;
    CURL* c = handle->curl;
    curl_easy_setopt(c, CURLOPT_SHARE, share);
    curl_easy_setopt(c, CURLOPT_COOKIEFILE, "");  // the cookie engine, on the shared store
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(c, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");  // decode whatever curl can decode
    // Keeps curl from using signals for timeouts, which do not suit a process with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(options.ConnectTimeout.count()));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(options.TotalTimeout.count()));
    // Lets curl refuse an answer by its announced length. OnBody still counts, because a
    // compressed answer may be small on the wire and large once decoded.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.MaxBodyBytes));
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, handle->error.data());
    curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, OpenSocket);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETFUNCTION, CloseSocket);
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETDATA, this);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, this);
    return handle;
  }

  void Release(std::unique_ptr<Handle> handle) {
    const std::lock_guard lock(poolMutex);
    idle.push_back(std::move(handle));
  }
};

CurlHttpTransport::CurlHttpTransport(CurlTransportOptions options) : impl_(new Impl) {
  InitCurlOnce();
  impl_->options = options;
  impl_->share = curl_share_init();
  curl_share_setopt(impl_->share, CURLSHOPT_LOCKFUNC, Impl::LockShare);
  curl_share_setopt(impl_->share, CURLSHOPT_UNLOCKFUNC, Impl::UnlockShare);
  curl_share_setopt(impl_->share, CURLSHOPT_USERDATA, impl_.get());
  curl_share_setopt(impl_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
  curl_share_setopt(impl_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
}

// Cleaning up a handle closes its kept connections through CloseSocket, so the socket set and its
// mutex must still exist; impl_ is destroyed only after this body.
CurlHttpTransport::~CurlHttpTransport() {
  // The handles leave the share before it goes.
  for (auto& handle : impl_->idle)
    curl_easy_cleanup(handle->curl);
  impl_->idle.clear();
  curl_share_cleanup(impl_->share);
}

// The flag is set before the mutex is taken, so an OpenSocket that gets the lock afterwards sees
// it. Sockets are shut down but not closed, as the descriptors still belong to curl.
void CurlHttpTransport::AbortTransfers() {
  impl_->aborted = true;
  const std::lock_guard lock(impl_->socketsMutex);
  // The request waiting on a socket wakes at once with the connection gone; curl closes it.
  for (const curl_socket_t fd : impl_->sockets)
    shutdown(fd, SHUT_RDWR);
}

void CurlHttpTransport::ResumeTransfers() {
  impl_->aborted = false;
}

HttpResponse CurlHttpTransport::Get(const std::string& url,
                                    const std::vector<std::string>& extraHeaderLines) {
  HttpResponse response;
  if (impl_->aborted) {
    response.Error = "the request was aborted";
    return response;
  }
  std::unique_ptr<Impl::Handle> handle = impl_->Acquire();
  if (!handle) {
    response.Error = "cannot create a curl handle";
    return response;
  }
  CURL* c = handle->curl;
  curl_slist* headers = curl_slist_append(nullptr, kAcceptLine);
  for (const std::string& line : extraHeaderLines)
    headers = curl_slist_append(headers, line.c_str());

  Transfer transfer;
  transfer.response = &response;
  transfer.maxBody = impl_->options.MaxBodyBytes;
  // A reused handle may still hold the message of an earlier failure.
  handle->error[0] = '\0';
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);

  const CURLcode result = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  response.Status = static_cast<int>(status);
  // An HTTP error status such as 404 still counts as completed; Status stays 0 when no answer
  // came.
  response.Completed = result == CURLE_OK;
  // OnBody's refusal reaches here as a plain write error, so the flag tells it from other
  // failures. Only this case drops the partial body; other failures leave in Body what had
  // arrived.
  if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
    response.Completed = false;
    response.Body.clear();
    response.Error =
        "the answer is larger than " + std::to_string(impl_->options.MaxBodyBytes) + " bytes";
  } else if (result != CURLE_OK) {
    response.Error = curl_easy_strerror(result);
    if (handle->error[0] != '\0')
      response.Error += std::string(": ") + handle->error.data();
  }

  // These options point at this call's header list and stack, so they are cleared before the list
  // is freed and another request can take the handle.
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
  curl_easy_setopt(c, CURLOPT_WRITEDATA, static_cast<void*>(nullptr));
  curl_easy_setopt(c, CURLOPT_HEADERDATA, static_cast<void*>(nullptr));
  curl_slist_free_all(headers);
  impl_->Release(std::move(handle));
  return response;
}

}  // namespace velmora
