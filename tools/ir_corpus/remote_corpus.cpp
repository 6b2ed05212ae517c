/*
 * Loads the remotes of a folder's lircd.conf files, with the Japanese ones on request, and lists
 * every code as a button whose group number is shared by buttons of matching signals. LoadCorpus
 * encodes each code's frame with the toggles clear, then joins the signals that match as they are
 * or after ToggleFlipped. Buttons, signals, flipped and parent share one index, so they must be
 * filled in the same order.
 */
#include "ir_corpus/remote_corpus.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>

#include "ir_corpus/japanese_remotes.h"
#include "remote_files/lirc_encoder.h"

namespace velmora::corpus {
namespace {

// Here a is the centre, b the tolerance and value the length tested; subtracting the smaller from
// the larger keeps the unsigned difference from wrapping.
bool Near(std::uint32_t a, std::uint32_t b, std::uint32_t value) {
  return (value > a ? value - a : a - value) <= b;
}

bool SameSignal(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The tolerance is 30% of the longer duration, at least 100 µs: 560 and 700 match (140 within
    // 210), 560 and 1690 do not (1130 over 507).
    const std::uint32_t tolerance = std::max<std::uint32_t>(100, std::max(a[i], b[i]) * 3 / 10);
    if (!Near(a[i], tolerance, b[i]))
      return false;
  }
  return true;
}

// The same signal with RC-5's toggle flipped, when the signal is Manchester-coded (every
// length one or two of its shortest): remotes flip it at every press, so two descriptions of
// a button that differ only there (recorded at different presses) describe one button.
std::vector<std::uint32_t> ToggleFlipped(const std::vector<std::uint32_t>& signal) {
  if (signal.empty())
    return {};
  const std::uint32_t unit = *std::min_element(signal.begin(), signal.end());
  std::vector<int> halves = {0};  // the first half of the first bit: a space before the frame
  for (std::size_t i = 0; i < signal.size(); ++i) {
    const double n = static_cast<double>(signal[i]) / unit;
    const int whole = n < 1.5 ? 1 : 2;
    if (std::abs(n - whole) > 0.15)
      return {};
    halves.insert(halves.end(), static_cast<std::size_t>(whole), i % 2 == 0 ? 1 : 0);
  }
  if (halves.size() < 6)
    return {};
  // Halves 4 and 5 are the third bit, where RC-5 has its toggle; swapping them inverts it. With a
  // unit of 889, the signal 889 889 1778 889 889 has the halves 0 1 0 1 1 0 1, which become 0 1 0
  // 1 0 1 1 and so 889 889 889 889 1778.
  halves[4] = 1 - halves[4];
  halves[5] = 1 - halves[5];
  std::vector<std::uint32_t> out;
  for (int level : halves) {
    if (out.empty() && level == 0)
      continue;
    // An odd number of durations means the last one is a mark, so a half of the same level
    // lengthens it instead of starting a new one.
    if (!out.empty() && (out.size() % 2 == 1) == (level == 1))
      out.back() += unit;
    else
      out.push_back(unit);
  }
  if (out.size() % 2 == 0)
    out.pop_back();
  return out;
}

std::size_t Find(std::vector<std::size_t>& parent, std::size_t i) {
  while (parent[i] != i)
    i = parent[i] = parent[parent[i]];
  return i;
}

}  // namespace

// The first match wins: the source file, then the flags, and only then the timing, where NEC needs
// 32 bits and a header of 8000 to 10000 and 3900 to 5100 µs.
std::string ProtocolOf(const LircRemote& remote) {
  if (remote.File == kSonyFile)
    return "Sony SIRC";
  if (remote.File == kAehaFile)
    return "AEHA";
  if ((remote.Flags & kRc5) != 0)
    return "RC-5";
  if ((remote.Flags & kRc6) != 0)
    return "RC-6";
  if (remote.AllBits() == 32 && Near(remote.Header.Pulse, 1000, 9000) &&
      Near(remote.Header.Space, 600, 4500))
    return "NEC";
  return "other";
}

Corpus LoadCorpus(const std::string& dir, bool japanese) {
  Corpus corpus;
  std::vector<std::filesystem::path> files;
  std::error_code error;
  if (std::filesystem::is_directory(dir, error)) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, error)) {
      if (entry.is_regular_file() && entry.path().filename().string().starts_with("lircd.conf"))
        files.push_back(entry.path());
    }
  }
  // Directory iteration has no set order; sorting keeps button indexes and group numbers the same
  // from run to run.
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string name = std::filesystem::relative(path, dir, error).string();
    LircParse parsed = ParseLircdConf(text.str(), name);
    ++corpus.Files;
    for (auto& [reason, count] : parsed.Skipped)
      corpus.Skipped[reason] += count;
    for (LircRemote& remote : parsed.Remotes) {
      // The corpus plays buttons from their codes; learned durations have none to vary.
      if (remote.RawCodes)
        ++corpus.Skipped["raw codes"];
      else
        corpus.Remotes.push_back(std::move(remote));
    }
  }
  if (japanese) {
    for (LircRemote& remote : JapaneseRemotes())
      corpus.Remotes.push_back(std::move(remote));
  }

  std::vector<std::vector<std::uint32_t>> signals;
  for (std::size_t r = 0; r < corpus.Remotes.size(); ++r) {
    const LircRemote& remote = corpus.Remotes[r];
    for (std::size_t c = 0; c < remote.Codes.size(); ++c) {
      corpus.Buttons.push_back(
          CorpusButton{r, c, remote.File + "/" + remote.Name + "/" + remote.Codes[c].Name,
                       ProtocolOf(remote), 0});
      signals.push_back(EncodeLircFrame(remote, remote.Codes[c].Code, 0).Durations);
    }
  }
  // Groups: buttons of equal signals, compared within frames of one length only.
  std::vector<std::size_t> parent(signals.size());
  std::iota(parent.begin(), parent.end(), 0);
  std::map<std::size_t, std::vector<std::size_t>> byLength;
  std::vector<std::vector<std::uint32_t>> flipped;
  for (std::size_t i = 0; i < signals.size(); ++i) {
    byLength[signals[i].size()].push_back(i);
    flipped.push_back(ToggleFlipped(signals[i]));
  }
  const auto join = [&](std::size_t a, std::size_t b) {
    // Matching within a tolerance does not carry over from pair to pair, but joining does: two
    // buttons can share a group through a third although their own signals differ by more.
    parent[Find(parent, b)] = Find(parent, a);
  };
  for (const auto& [length, members] : byLength) {
    for (std::size_t a = 0; a < members.size(); ++a) {
      for (std::size_t b = a + 1; b < members.size(); ++b) {
        if (SameSignal(signals[members[a]], signals[members[b]]))
          join(members[a], members[b]);
      }
    }
  }
  for (std::size_t i = 0; i < signals.size(); ++i) {
    if (flipped[i].empty())
      continue;
    // A flip can change the number of durations, so the flipped signal is looked up by its own
    // length: the halves 01 01 01 01 make seven durations, 01 01 10 01 only five.
    for (std::size_t j : byLength[flipped[i].size()]) {
      if (j != i && SameSignal(flipped[i], signals[j]))
        join(i, j);
    }
  }
  // Roots are read only after the last join, since a join can change them. The group is the index
  // of one of its buttons, so the numbers have holes.
  for (std::size_t i = 0; i < corpus.Buttons.size(); ++i)
    corpus.Buttons[i].Group = Find(parent, i);
  return corpus;
}

}  // namespace velmora::corpus
