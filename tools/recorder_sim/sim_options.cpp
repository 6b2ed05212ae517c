/*
 * Turns the command line into a SimOptions and supplies the usage text and the parsing of faults.
 * Arguments are read left to right, so for a single-valued setting the last one wins, while fault
 * options accumulate in order. Rules that involve several options are checked after the loop,
 * which makes them independent of argument order. Bad input ends in a std::runtime_error whose
 * text is meant for the user.
 */
#include "sim_options.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace velmora::sim {
namespace {

// Accepts the text only if all of it is one decimal number within low and high, both included.
// from_chars skips no blanks and takes no plus sign, so "", " 5", "+5" and "12x" all fail, as does
// a number too large for int.
int ParseNumber(const std::string& text, const std::string& what, int low, int high) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    throw std::runtime_error("invalid " + what + " '" + text + "' (" + std::to_string(low) +
                             " to " + std::to_string(high) + ")");
  }
  return value;
}

// Empty items are skipped, so "1,,3" gives 1 and 3. The upper bound is the largest count --tuners
// takes; whether such a tuner exists is not checked here.
std::vector<int> ParseList(const std::string& text, const std::string& what) {
  std::vector<int> numbers;
  std::stringstream stream(text);
  std::string item;
  while (std::getline(stream, item, ',')) {
    if (!item.empty())
      numbers.push_back(ParseNumber(item, what, 1, 99));
  }
  return numbers;
}

// Trailing line ends are removed, since editors and echo add one: "pw\r\n" gives "pw". Trailing
// blanks stay part of the password.
std::string ReadSecretFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot read the password file " + path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
    text.pop_back();
  return text;
}

}  // namespace

// These words appear after fault= in the request log and are the same ones /_sim/fault takes as
// kind, so the two have to change together.
const char* FaultName(Fault::Kind kind) {
  switch (kind) {
    case Fault::Kind::kStatus:
      return "status";
    case Fault::Kind::kDrop:
      return "drop";
    case Fault::Kind::kDelay:
      return "delay";
    case Fault::Kind::kStrayGreaterThan:
      return "gt";
    case Fault::Kind::kCutInsideTag:
      return "cut";
  }
  return "?";
}

// Status and delay values are a number with an optional page: "404:cnt?d=2" gives value 404 and
// page "cnt?d=2", and a bare "404" leaves the page empty, which matches every page. The other
// kinds carry no number.
Fault ParseFault(Fault::Kind kind, const std::string& text) {
  Fault fault;
  fault.kind = kind;
  std::string head = text;
  if (const std::size_t colon = text.find(':'); colon != std::string::npos) {
    head = text.substr(0, colon);
    fault.page = text.substr(colon + 1);
  }
  switch (kind) {
    case Fault::Kind::kStatus:
      fault.value = ParseNumber(head, "status", 100, 599);
      break;
    case Fault::Kind::kDelay:
      fault.value = ParseNumber(head, "delay", 0, 3600000);
      break;
    // This overwrites the page split off above with the whole text, so a page that itself contains
    // ':' is not cut.
    default:
      // The value is the page alone ("all" for every page).
      fault.page = text == "all" ? std::string() : text;
      break;
  }
  return fault;
}

SimOptions ParseSimOptions(const std::vector<std::string>& args) {
  SimOptions options;
  // Read before the arguments so that --password and --password-file override the environment.
  if (const char* env = std::getenv("VELMORA_SIM_PASSWORD"))
    options.password = env;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::string value;
    bool inlineValue = false;
    // Splits "--port=80" into name and value at the first '=', so a value may contain further
    // ones. Arguments that don't begin with "--" are left whole.
    if (const std::size_t equals = name.find('=');
        name.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.resize(equals);
      inlineValue = true;
    }
    // Gives the option's value: the inline one, even if empty as in "--user=", otherwise the
    // following argument. The second case advances the loop's index, so a branch must call this no
    // more than once. It also takes the next argument as it stands, even one that begins with
    // "--".
    const auto next = [&]() -> std::string {
      if (inlineValue)
        return value;
      if (i + 1 >= args.size())
        throw std::runtime_error("option " + name + " needs a value");
      return args[++i];
    };
    if (name == "--help" || name == "-h") {
      options.help = true;
    } else if (name == "--version") {
      options.version = true;
    } else if (name == "--port") {
      options.port = ParseNumber(next(), "port", 0, 65535);
    } else if (name == "--base") {
      options.basePath = next();
      // The server strips this prefix from the request target and treats the rest as the page
      // text, so the closing '/' is needed for "/nobody/cnt?d=3" to leave "cnt?d=3". A lone "/"
      // passes.
      if (options.basePath.empty() || options.basePath.front() != '/' ||
          options.basePath.back() != '/') {
        throw std::runtime_error("--base must begin and end with '/'");
      }
    } else if (name == "--auth") {
      const std::string mode = next();
      if (mode == "none") {
        options.auth = AuthMode::kNone;
      } else if (mode == "basic") {
        options.auth = AuthMode::kBasic;
      } else if (mode == "digest") {
        options.auth = AuthMode::kDigest;
      } else if (mode == "ntlm-digest") {
        options.auth = AuthMode::kNtlmDigest;
      } else {
        throw std::runtime_error("--auth is none, basic, digest or ntlm-digest");
      }
    } else if (name == "--user") {
      options.user = next();
    } else if (name == "--password") {
      options.password = next();
    } else if (name == "--password-file") {
      options.password = ReadSecretFile(next());
    } else if (name == "--realm") {
      options.realm = next();
    } else if (name == "--qop") {
      const std::string qop = next();
      if (qop != "auth" && qop != "auth-int" && qop != "auth,auth-int" && qop != "none") {
        throw std::runtime_error("--qop is auth, auth-int, auth,auth-int or none");
      }
      // The authenticator takes an empty qop as a challenge without one, so the word "none" must
      // not reach it.
      options.qop = qop == "none" ? std::string() : qop;
    } else if (name == "--config") {
      options.configFile = next();
    } else if (name == "--tuners") {
      options.tuners = ParseNumber(next(), "tuner count", 1, 99);
    } else if (name == "--channels") {
      options.channels = ParseNumber(next(), "channel count", 0, 100000);
    } else if (name == "--viewed") {
      const std::string list = next();
      // An empty list could mean "none" or that the option was absent; viewedGiven tells the two
      // apart.
      options.viewed = list == "none" ? std::vector<int>() : ParseList(list, "tuner");
      options.viewedGiven = true;
    } else if (name == "--gzip") {
      options.gzip = true;
    } else if (name == "--log") {
      options.logFile = next();
    } else if (name == "--echo") {
      // echoGiven records that the user chose, whichever way, so the default applies only when
      // neither --echo nor --quiet was present.
      options.echo = true;
      options.echoGiven = true;
    } else if (name == "--quiet") {
      options.echo = false;
      options.echoGiven = true;
    } else if (name == "--status") {
      options.faults.push_back(ParseFault(Fault::Kind::kStatus, next()));
    } else if (name == "--delay-ms") {
      options.faults.push_back(ParseFault(Fault::Kind::kDelay, next()));
    } else if (name == "--drop") {
      options.faults.push_back(ParseFault(Fault::Kind::kDrop, next()));
    } else if (name == "--malformed") {
      const std::string choice = next();
      // "gt:cnt?d=2" splits into kind "gt" and page "cnt?d=2". A bare "gt" has no colon, so substr
      // takes it whole and the page becomes "all", which ParseFault turns into the empty page.
      const std::size_t colon = choice.find(':');
      const std::string kind = choice.substr(0, colon);
      const std::string page = colon == std::string::npos ? "all" : choice.substr(colon + 1);
      if (kind == "gt") {
        options.faults.push_back(ParseFault(Fault::Kind::kStrayGreaterThan, page));
      } else if (kind == "cut") {
        options.faults.push_back(ParseFault(Fault::Kind::kCutInsideTag, page));
      } else {
        throw std::runtime_error("--malformed is gt[:PAGE] or cut[:PAGE]");
      }
    } else {
      // Arguments without dashes end up here too, as there are no positional ones.
      throw std::runtime_error("unknown option " + name + " (see --help)");
    }
  }
  // Channels need a tuner to belong to, so --channels alone implies one. This has to precede the
  // next check: it is what makes --channels together with --config fail, since that check looks at
  // tuners only.
  if (options.channels > 0 && options.tuners == 0)
    options.tuners = 1;
  if (options.tuners > 0 && !options.configFile.empty()) {
    throw std::runtime_error("--config and --tuners/--channels exclude each other");
  }
  // Done last so that the password may come before or after --auth, or from the environment. Help
  // and version are exempt because they need no credentials.
  if (options.auth != AuthMode::kNone && options.password.empty() && !options.help &&
      !options.version) {
    throw std::runtime_error(
        "--auth needs a password: --password-file FILE, the environment variable "
        "VELMORA_SIM_PASSWORD, or --password");
  }
  return options;
}

// Shown to the user and also served at /_sim/. The defaults and ranges in it are written by hand
// and must follow SimOptions and the parser above. The raw string ends at the first closing
// parenthesis followed directly by a double quote, so the text must not contain that pair.
std::string SimHelpText() {
  return R"(Usage: velmora-recorder-sim [OPTIONS]

Plays the web interface of a Velmora television recorder on 127.0.0.1: tuners with Japanese
names, their channels, which tuners are being viewed, the buttons of each tuner, and Basic
or Digest authentication. Pages are Shift-JIS HTML, as the recorder's. The first line on
standard output is the address to put into ControlAddress:

  listening on http://127.0.0.1:PORT/nobody/

Open that address in a browser to look at the recorder; `velmora-remote-cli` and the desktop
program drive it. Ctrl+C (or SIGTERM) stops it.

Recorder:
  --port N              port to listen on (default 8969; 0 picks a free one)
  --base PATH           base path of the pages (default /nobody/)
  --config FILE         the recorder from a description file (UTF-8), lines of:
                          tuner NAME        a new tuner
                          viewed            the last tuner is being viewed
                          channel NAME      a channel of the last tuner
                          channel-img NAME  a channel whose link shows a logo image
                          current           the last channel is the tuner's current one
                          # ...             a comment
  --tuners N            N generated tuners ("チューナ1", ...), 1 to 99
  --channels M          M generated channels per tuner, names hashing apart
                        (without --config or --tuners: a demo recorder of three tuners)
  --viewed LIST         the tuners being viewed at start, e.g. 1,3, or none

Authentication (default none):
  --auth MODE           none, basic, digest, or ntlm-digest (NTLM offered first, then
                        Digest; Digest answers are accepted)
  --user NAME           user name (default velmora)
  --password-file FILE  password from the first line of FILE
  --password TEXT       password on the command line (visible to ps; prefer the file or
                        the environment variable VELMORA_SIM_PASSWORD)
  --realm TEXT          realm of the challenges (default Velmora)
  --qop QOP             Digest qop offered: auth (default), auth-int, auth,auth-int, none

Answers:
  --gzip                gzip every page when the request accepts gzip
  --delay-ms MS[:PAGE]  wait MS milliseconds before answering
  --status CODE[:PAGE]  answer with status CODE (404, 500, ...) instead of the page
  --drop PAGE           start the answer, then close the connection (PAGE "all": every page)
  --malformed gt[:PAGE]   put a ">" into the text of the page
  --malformed cut[:PAGE]  end the page inside a tag
                        PAGE is a page text prefix such as cnt?d=2; without it every page.
                        Options may be repeated.

Logging:
  --log FILE            append one line per request to FILE
  --echo / --quiet      print each request on standard output (default: only on a terminal)

Other:
  --help                this text
  --version             the version

Endpoints for tests and the curious (never authenticated):
  /_sim/               this overview
  /_sim/log            the request log, one line per request:
                         SEQ GET TARGET auth=SCHEME:RESULT cookie=yes|no status=CODE [fault=KIND]
                       ?headers=1 adds each request's header lines (credentials hidden)
  /_sim/clear-log      empties the request log
  /_sim/state          the recorder's state as key=value lines (UTF-8)
  /_sim/set            ?viewed=1,3  ?current=2  ?channel=TUNER:INDEX (from 0)
  /_sim/fault          ?kind=status|delay|drop|gt|cut&value=N&page=PAGE  adds a fault;
                       ?clear=1 removes them all
)";
}

}  // namespace velmora::sim
