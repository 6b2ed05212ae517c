// GetHTML against an independent server: Apache httpd with mod_auth_basic and
// mod_auth_digest, started on a loopback port from a configuration in a temporary folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "matching/md5.h"
#include "platform/http/curl_http_transport.h"
#include "support/loopback.h"
#include "web/connection_check.h"
#include "web/http_access.h"

// Handed to posix_spawn so that the server inherits the environment of the test.
extern char** environ;

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr const char* kApache = "/usr/sbin/apache2";
constexpr const char* kModules = "/usr/lib/apache2/modules/";
constexpr const char* kHtpasswd = "/usr/bin/htpasswd";
constexpr const char* kUser = "velmora";
constexpr const char* kPassword = "test-only secret";
// The realm is part of the digest hash, so the user file and AuthName in the configuration must
// both take it from here; otherwise the right password would be refused.
constexpr const char* kRealm = "Velmora Recorder";
// Served as a static file named cnt, so the query string of a request does not change the answer.
constexpr const char* kPage = "<html><body><a href=\"cnt?d=1\">tuner</a></body></html>";

// The temporary stream is closed at the end of its statement, so the text is on file before the
// mode is set. The explicit mode makes the file readable to the server's children whatever the
// umask.
void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
  chmod(path.c_str(), 0644);
}

// Owns one running server and its temporary folder. Any step of the constructor that fails leaves
// ready_ false, and the destructor cleans up just what was reached, judged by pid_ and dir_.
class ApacheServer {
 public:
  ApacheServer() {
    // A writable array, because mkdtemp puts the final name in place of the X's. It creates the
    // folder with mode 0700, hence the chmod below.
    char folder[] = "/tmp/velmora-apache-XXXXXX";
    if (!mkdtemp(folder))
      return;
    dir_ = folder;
    chmod(dir_.c_str(), 0755);  // the server's children run as nobody when started as root
    for (const char* area : {"open", "basic", "digest"}) {
      fs::create_directories(dir_ / "htdocs" / area);
      chmod((dir_ / "htdocs" / area).c_str(), 0755);
      WriteFile(dir_ / "htdocs" / area / "cnt", kPage);
    }
    chmod((dir_ / "htdocs").c_str(), 0755);
    if (!WriteBasicUsers())
      return;
    // htdigest's format, written directly: user:realm:MD5(user:realm:password).
    WriteFile(dir_ / "htdigest",
              std::string(kUser) + ":" + kRealm + ":" +
                  MD5Digest(std::string(kUser) + ":" + kRealm + ":" + kPassword) + "\n");
    // The port must be chosen before Config() runs, which writes it into the Listen line.
    port_ = testing::FreeLoopbackPort();
    WriteFile(dir_ / "httpd.conf", Config());
    // FOREGROUND keeps the server from detaching, so pid_ stays the process to signal and wait
    // for.
    std::vector<std::string> args{kApache, "-f", (dir_ / "httpd.conf").string(), "-DFOREGROUND"};
    // The pointers lead into the strings of args, which must neither change nor go away before the
    // spawn.
    std::vector<char*> argv;
    for (std::string& arg : args)
      argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, kApache, nullptr, nullptr, argv.data(), environ) != 0)
      pid_ = -1;
    if (pid_ > 0)
      ready_ = testing::WaitForListener(port_, 15000);
  }

  // Waits for the server to end before deleting the folder, since it keeps its log and pid file
  // there. The error code overload keeps a failed removal from throwing out of a destructor.
  ~ApacheServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    if (!dir_.empty()) {
      std::error_code ignored;
      fs::remove_all(dir_, ignored);
    }
  }

  bool Ready() const { return ready_; }
  std::string Url(const std::string& area) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + area + "/";
  }
  std::string ErrorLog() const {
    std::ifstream in(dir_ / "error.log");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  // Closing the pipe ends the password input and waits for htpasswd, so the file is complete when
  // its mode is set. Returns true only if the command exits with 0.
  bool WriteBasicUsers() {
    // htpasswd reads the password from standard input (-i), so it is on no command line.
    const std::string command = std::string(kHtpasswd) + " -ciB " + (dir_ / "htpasswd").string() +
                                " " + kUser + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "w");
    if (!pipe)
      return false;
    std::fputs(kPassword, pipe);
    const bool ok = pclose(pipe) == 0;
    chmod((dir_ / "htpasswd").c_str(), 0644);
    return ok;
  }

  std::string Config() const {
    const std::string d = dir_.string();
    // Everything in the temporary folder: Debian's apache2-bin brings the server without any
    // configuration of its own (no /etc/apache2).
    std::string conf = "ServerRoot " + d +
                       "\nServerName 127.0.0.1\nListen 127.0.0.1:" + std::to_string(port_) + "\n";
    conf += "PidFile " + d + "/httpd.pid\nErrorLog " + d + "/error.log\nLogLevel warn\n";
    conf += "DefaultRuntimeDir " + d + "\nMutex file:" + d + " default\n";
    // The server needs an MPM to start, authn_file supplies the "file" provider and authz_user the
    // "valid-user" rule. For example, auth_basic becomes auth_basic_module from mod_auth_basic.so.
    for (const char* module : {"mpm_event", "authn_core", "authn_file", "authz_core", "authz_user",
                               "auth_basic", "auth_digest"}) {
      conf +=
          std::string("LoadModule ") + module + "_module " + kModules + "mod_" + module + ".so\n";
    }
    // Only root can switch to another user, and the server refuses to serve requests as root.
    if (geteuid() == 0)
      conf += "User nobody\nGroup nogroup\n";
    conf += "DocumentRoot " + d + "/htdocs\n";
    conf += "<Directory " + d + "/htdocs>\n  Require all granted\n</Directory>\n";
    // The section of a deeper folder replaces the Require of htdocs, so basic and digest ask for a
    // user while open stays free.
    conf += "<Directory " + d + "/htdocs/basic>\n  AuthType Basic\n  AuthName \"" + kRealm +
            "\"\n  AuthBasicProvider file\n  AuthUserFile " + d +
            "/htpasswd\n  Require valid-user\n</Directory>\n";
    conf += "<Directory " + d + "/htdocs/digest>\n  AuthType Digest\n  AuthName \"" + kRealm +
            "\"\n  AuthDigestProvider file\n  AuthUserFile " + d +
            "/htdigest\n  Require valid-user\n</Directory>\n";
    return conf;
  }

  fs::path dir_;
  int port_ = 0;
  pid_t pid_ = -1;
  bool ready_ = false;
};

class PasswordCredentials : public ICredentialsProvider {
 public:
  explicit PasswordCredentials(std::string password) : password_(std::move(password)) {}
  AccessCredentials Credentials() const override { return {kUser, password_}; }

 private:
  std::string password_;
};

// One server is shared by all tests of the suite, as starting it is slow compared with a request.
// Missing programs skip the tests, but a server that is installed and does not come up fails them
// with its error log.
class GetHtmlAgainstApache : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (access(kApache, X_OK) != 0 || access(kHtpasswd, X_OK) != 0)
      return;
    server_ = new ApacheServer;
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    // The macro returns from SetUp, so the null server_ is not dereferenced below.
    if (!server_)
      GTEST_SKIP() << "apache2-bin and apache2-utils are not installed";
    ASSERT_TRUE(server_->Ready()) << server_->ErrorLog();
  }

  static ApacheServer* server_;
};

ApacheServer* GetHtmlAgainstApache::server_ = nullptr;

TEST_F(GetHtmlAgainstApache, AnswersBasicAndDigestChallenges) {
  CurlHttpTransport transport;
  PasswordCredentials credentials(kPassword);
  HttpAccess access(transport, credentials);
  for (const char* area : {"open", "basic", "digest"}) {
    EXPECT_EQ(access.GetHTML(server_->Url(area) + "cnt?d=0"), kPage) << area;
    EXPECT_EQ(access.LastStatus(), 200) << area;
    // A second call answers a fresh challenge again.
    EXPECT_EQ(access.GetHTML(server_->Url(area) + "cnt?bt=2"), kPage) << area;
  }
  ConnectionCheck test(access);
  EXPECT_TRUE(test.Run(server_->Url("digest")));
}

// Apache sends an HTML body with its 401 and 404 answers too. The empty result shows that GetHTML
// does not pass such a body on as a page, while LastStatus tells the cases apart.
TEST_F(GetHtmlAgainstApache, WrongPasswordsGiveEmptyPages) {
  CurlHttpTransport transport;
  PasswordCredentials credentials("wrong");
  HttpAccess access(transport, credentials);
  for (const char* area : {"basic", "digest"}) {
    EXPECT_EQ(access.GetHTML(server_->Url(area) + "cnt?d=0"), "") << area;
    EXPECT_EQ(access.LastStatus(), 401) << area;
  }
  EXPECT_EQ(access.GetHTML(server_->Url("open") + "missing"), "");
  EXPECT_EQ(access.LastStatus(), 404);
}

}  // namespace
}  // namespace velmora
