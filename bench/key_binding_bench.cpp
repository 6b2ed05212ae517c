// Binding by meaning over real remotes: every IR signals file of the TV, set-top and player
// categories (as real_capture_set names them) read as one remote, its buttons proposed for the
// table that a scan of velmora-recorder-sim's demonstration recorder builds. Prints, by
// category, how many buttons have a name the key names' table knows and how many get a
// proposal, and the commonest names it does not know; measures one remote's proposals.
//
//   key_binding_bench [CAPTURES_DIR] [benchmark options]
//
// The folder defaults to $VELMORA_REAL_CAPTURES, else ../shared/real-captures beside the
// source tree.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ir_corpus/real_capture_set.h"
#include "platform/http/curl_http_transport.h"
#include "remote_files/key_binding.h"
#include "remote_files/key_names.h"
#include "remote_files/remote_file.h"
#include "support/fakes/scan_answers.h"
#include "support/recorder_sim_process.h"
#include "web/command_scan.h"
#include "web/http_access.h"

namespace velmora {
namespace {

// Measures how fast key bindings are proposed for a set of real remotes and prints a one-time
// coverage report beside the timing. main settles the folder in gDir before the benchmark library
// runs, since the benchmark function reads it on its first call. That call loads the remotes,
// scans the simulator for the table rows and prints the report, in that order, and keeps the
// results in function-local statics. Later calls reuse them, so the timed loop covers
// ProposeBindings alone.
std::string gDir;

// Compared as exact strings with what CategoryOf returns, so the spelling must match it. The order
// here is also the order of the report's rows.
const char* const kCategories[] = {"TVs and displays", "set-top boxes", "players and recorders"};

struct Remote {
  std::string Category;
  ImportedRemote Buttons;
};

// Each file read as `bind` reads it; a file the reader refuses is counted and left out.
std::vector<Remote> ReadRemotes(const std::string& dir, std::vector<std::string>& refused) {
  std::vector<std::filesystem::path> paths;
  // A missing folder yields no remotes instead of an exception, and the benchmark then skips
  // itself with a message.
  if (std::filesystem::is_directory(dir)) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
      if (entry.is_regular_file() && entry.path().extension() == ".ir")
        paths.push_back(entry.path());
    }
  }
  // Directory iteration has no specified order; sorting keeps the remotes and the refused list in
  // the same order from run to run.
  std::sort(paths.begin(), paths.end());
  std::vector<Remote> remotes;
  for (const auto& path : paths) {
    const std::string relative = std::filesystem::relative(path, dir).string();
    // The category comes from the first folder below dir: "A/B/c.ir" gives "A". A file lying
    // directly in dir has no slash, so its whole name is passed.
    const std::string category = corpus::CategoryOf(relative.substr(0, relative.find('/')));
    if (std::find(std::begin(kCategories), std::end(kCategories), category) ==
        std::end(kCategories))
      continue;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    RemoteFileRead read = ReadRemoteFile(text.str());
    if (!read.Ok()) {
      refused.push_back(relative + ": " + read.Error->Text());
      continue;
    }
    remotes.push_back({category, std::move(read.Remote)});
  }
  return remotes;
}

// Returns the rows by value, so they outlive the simulator process, transport and table, which all
// end with this function.
std::vector<TVelmoraCommands> ScannedDemoTable() {
  testing::RecorderSimProcess sim({});
  CurlHttpTransport transport;
  testing::NoCredentials credentials;
  HttpAccess access(transport, credentials);
  testing::ResetConfirmed yes;
  CommandTable table;
  CommandScan(access, table, yes).Run(sim.BaseUrl(), false);
  return table.CopyAll();
}

// Holds plain sums; percentages and averages are worked out only when a row is printed.
struct Tally {
  std::size_t Remotes = 0;
  std::size_t Buttons = 0;
  std::size_t Known = 0;
  std::size_t Proposed = 0;
  std::size_t Learnable = 0;  // proposals whose button gives a block
};

void Report(const std::vector<Remote>& remotes, const std::vector<TVelmoraCommands>& rows,
            const std::vector<std::string>& refused) {
  std::map<std::string, Tally> byCategory;
  Tally all;
  std::map<std::string, std::size_t> unknown, proposedMeanings;
  for (const Remote& remote : remotes) {
    Tally& tally = byCategory[remote.Category];
    const std::vector<BindProposal> proposals = ProposeBindings(remote.Buttons, rows);
    std::size_t known = 0;
    for (const ImportedButton& button : remote.Buttons.Buttons) {
      if (BuiltInKeyNames().MeaningOf(button.Name))
        ++known;
      else
        ++unknown[button.Name];
    }
    std::size_t learnable = 0;
    for (const BindProposal& proposal : proposals) {
      ++proposedMeanings[proposal.Why.Meaning];
      // proposal.Button is an index into the buttons of the remote the proposals were made from,
      // so it must be looked up in that same remote.
      learnable += ImportedBlock(remote.Buttons.Buttons[proposal.Button]).Block ? 1 : 0;
    }
    // Each remote is added to its category and to the total in one step, which keeps the "all" row
    // equal to the sum of the category rows.
    for (Tally* t : {&tally, &all}) {
      ++t->Remotes;
      t->Buttons += remote.Buttons.Buttons.size();
      t->Known += known;
      t->Proposed += proposals.size();
      t->Learnable += learnable;
    }
  }
  // The zero checks cover a category without remotes or buttons. For example, 8 remotes with 200
  // buttons and 100 proposals print 50.0% proposed and 12.5 for each remote.
  const auto line = [](const char* name, const Tally& t) {
    std::printf("  %-22s %7zu %8zu %7zu %5.1f%% %9zu %5.1f%% %6.1f %9zu\n", name, t.Remotes,
                t.Buttons, t.Known, t.Buttons ? 100.0 * t.Known / t.Buttons : 0.0, t.Proposed,
                t.Buttons ? 100.0 * t.Proposed / t.Buttons : 0.0,
                t.Remotes ? static_cast<double>(t.Proposed) / t.Remotes : 0.0, t.Learnable);
  };
  std::printf("\nbinding by meaning against the scan of the demonstration recorder (%zu rows):\n",
              rows.size());
  std::printf("  %-22s %7s %8s %15s %16s %6s %9s\n", "category", "remotes", "buttons", "name known",
              "proposed", "each", "learnable");
  // Indexing the map creates an empty tally for a category that had no remotes, so its row still
  // appears, with zeros.
  for (const char* category : kCategories)
    line(category, byCategory[category]);
  line("all", all);
  std::printf("  proposals by meaning:");
  for (const auto& [meaning, count] : proposedMeanings)
    std::printf(" %s %zu,", meaning.c_str(), count);
  // The count comes first in the pair so that sorting orders by it. Sorting through reverse
  // iterators puts the largest first, and equal counts in descending name order: A 3, B 5, C 3
  // becomes B 5, C 3, A 3.
  std::vector<std::pair<std::size_t, std::string>> commonest;
  for (const auto& [name, count] : unknown)
    commonest.emplace_back(count, name);
  std::sort(commonest.rbegin(), commonest.rend());
  std::printf("\n  files the reader refuses: %zu", refused.size());
  for (const std::string& file : refused)
    std::printf("\n    %s", file.c_str());
  std::printf("\n  the commonest names the table does not know:");
  for (std::size_t i = 0; i < std::min<std::size_t>(25, commonest.size()); ++i)
    std::printf(" %s %zu,", commonest[i].second.c_str(), commonest[i].first);
  std::printf("\n");
  std::fflush(stdout);
}

void BM_ProposeForRealRemotes(benchmark::State& state) {
  // The library may call this function several times while it settles the iteration count; statics
  // keep the loading out of the repeats. refused must be declared before remotes, whose
  // initializer fills it.
  static std::vector<std::string> refused;
  static const std::vector<Remote> remotes = ReadRemotes(gDir, refused);
  // Checked before the scan, so that no simulator is started when there is nothing to measure.
  if (remotes.empty()) {
    state.SkipWithError("no captures found: give the folder or set VELMORA_REAL_CAPTURES");
    return;
  }
  static const std::vector<TVelmoraCommands> rows = ScannedDemoTable();
  // The comma expression turns the call into an initializer, which runs once however often the
  // function is called.
  static const bool reported = (Report(remotes, rows, refused), true);
  (void)reported;
  std::size_t proposals = 0;
  for (auto _ : state) {
    for (const Remote& remote : remotes)
      proposals += ProposeBindings(remote.Buttons, rows).size();
  }
  benchmark::DoNotOptimize(proposals);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(remotes.size()));
  state.SetLabel("items: remotes");
}
BENCHMARK(BM_ProposeForRealRemotes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    // The first argument without a leading dash becomes the folder; the program name, the options
    // and any further plain argument go on to the library.
    if (i > 0 && argv[i][0] != '-' && velmora::gDir.empty())
      velmora::gDir = argv[i];
    else
      args.push_back(argv[i]);
  }
  if (velmora::gDir.empty()) {
    const char* env = std::getenv("VELMORA_REAL_CAPTURES");
    velmora::gDir = env ? env : VELMORA_SOURCE_DIR "/../shared/real-captures";
  }
  // Initialize takes the count by pointer and lowers it as it removes the options it recognizes,
  // so it needs a variable of its own.
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
