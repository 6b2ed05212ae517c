// test-connection and fetch: the recorder's web interface from the command line.
#include <ostream>

#include "cli/cli_command.h"
#include "cli/cli_context.h"
#include "cli/cli_language.h"
#include "cli/cli_web.h"
#include "platform/locale/cp932_codec.h"
#include "web/connection_check.h"
#include "web/web_pages.h"

namespace velmora {
namespace {

int RunTestConnection(CliContext& context, const std::vector<std::string>& args) {
  const ParsedArgs parsed = ParseArgs(args, {"address"}, {});
  if (!parsed.positionals.empty())
    throw CliError("test-connection takes no arguments");
  const std::string address = Utf8ToCp932(
      parsed.Value("address", Cp932ToUtf8(context.CurrentSettings()->App.ControlAddress)));
  // The first test of a fresh connection check: counter 0.
  const std::string url = address + std::string(kPageTest) + "0";
  const ConnectionOutcome outcome = context.Session().Recorder().TestConnection(url);
  context.Out() << CoreMessageUtf8(ConnectionCheck::ResultText(outcome.Reachable)) << "\n";
  if (!outcome.Reachable) {
    context.Err() << "velmora-remote-cli: test-connection: "
                  << NoPageText(Cp932ToUtf8(url), outcome.Status, outcome.Reason) << "\n";
    return 1;
  }
  return 0;
}

int RunFetch(CliContext& context, const std::vector<std::string>& args) {
  const ParsedArgs parsed = ParseArgs(args, {}, {"raw"});
  if (parsed.positionals.size() != 1)
    throw CliError("fetch needs one PAGE (e.g. cnt?d=0)");
  const std::string url =
      context.CurrentSettings()->App.ControlAddress + Utf8ToCp932(parsed.positionals[0]);
  const PageOutcome page = context.Session().Recorder().FetchPage(url);
  context.Out() << (parsed.Has("raw") ? page.Text : Cp932ToUtf8(page.Text));
  if (!page.Text.empty() && page.Text.back() != '\n' && !parsed.Has("raw"))
    context.Out() << "\n";
  if (!page.Succeeded()) {
    context.Err() << "velmora-remote-cli: fetch: "
                  << NoPageText(Cp932ToUtf8(url), page.Status, page.Reason) << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

extern const CliCommand kCliTestConnection{
    "test-connection", "test-connection [--address URL]", "check that the recorder answers",
    "Requests the page cnt?test=0 under the control address (the ControlAddress setting, or\n"
    "URL), answering a Basic or Digest challenge with AccessID and AccessPassword. Prints\n"
    "\"接続が確認できました。\" (in English: \"The connection works.\") and exits 0 when the\n"
    "recorder answers with status 200; otherwise prints \"接続に失敗しました。\" (\"The\n"
    "connection failed.\"), names the status on the error stream and exits 1.\n",
    RunTestConnection};

extern const CliCommand kCliFetch{
    "fetch", "fetch PAGE [--raw]", "print one page of the recorder",
    "Prints the page that the program reads for the control address followed by PAGE (for\n"
    "example cnt?d=0, cnt? or cnt?d=2; quote it for the shell), converted from Shift-JIS to\n"
    "UTF-8; --raw prints the bytes as received. Authentication is answered as for every\n"
    "request. Exits 1, naming the status on the error stream, when the final answer is no\n"
    "success: the program then sees an empty page.\n",
    RunFetch};

}  // namespace velmora
