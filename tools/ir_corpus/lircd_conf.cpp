/*
 * Turns the text of a lircd.conf into remotes, line by line. ParseLircdConf feeds the lines to a
 * Parser, which keeps one remote under construction and two flags that tell whether the current
 * line lies inside a remote and inside its code list. Setting lines fill the fields of that
 * remote, code lines append to its codes, and "end remote" either moves it to the result or counts
 * it under the reason it is left out. Unknown settings and flags are passed over without an error.
 */
#include "ir_corpus/lircd_conf.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace velmora::corpus {
namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Base 0 lets the prefix choose the base: "0x10" is 16, "010" is 8 and "10" is 10. Text that does
// not start with a number gives 0, so callers cannot tell a bad value from a zero.
std::uint64_t Number(const std::string& text) {
  return std::strtoull(text.c_str(), nullptr, 0);
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string word;
  while (in >> word) {
    // Only a # at the start of a word begins a comment: "KEY_1 0x10 # one" gives two words, while
    // "a#b" stays one word.
    if (word[0] == '#')
      break;
    words.push_back(word);
  }
  return words;
}

// The flags lircd knows that this model does not send: such remotes are counted, not used.
const char* const kUnmodelled[] = {"raw_codes", "rcmm",   "goldstar", "grundig",
                                   "bo",        "serial", "xmp",      "space_first"};

class Parser {
 public:
  explicit Parser(const std::string& file) : file_(file) {}

  void Line(const std::string& line) {
    const std::vector<std::string> w = Words(line);
    if (w.empty())
      return;
    const std::string key = Lower(w[0]);
    if (key == "begin" && w.size() > 1) {
      const std::string what = Lower(w[1]);
      if (what == "remote") {
        // The skip reason and the toggle position live outside the remote, so they are reset with
        // it; otherwise one skipped remote would cause the next to be skipped too.
        remote_ = LircRemote{};
        remote_.File = file_;
        inRemote_ = true;
        skip_.clear();
        toggleBit_ = 0;
      } else if (what == "codes") {
        inCodes_ = true;
      } else if (what == "raw_codes") {
        // The lines of a raw list still take the code branch below, which keeps them from being
        // read as settings. The reason set here makes EndRemote drop whatever they added.
        inCodes_ = true;
        skip_ = "raw codes";
      }
      return;
    }
    if (key == "end" && w.size() > 1) {
      const std::string what = Lower(w[1]);
      if (what == "codes" || what == "raw_codes")
        inCodes_ = false;
      else if (what == "remote")
        EndRemote();
      return;
    }
    if (!inRemote_)
      return;
    if (inCodes_) {
      if (w.size() >= 2 && key != "name")
        remote_.Codes.push_back(LircCode{w[0], Number(w[1])});
      return;
    }
    Setting(key, w);
  }

  // Moves the result out, so call it once, after the last line.
  LircParse Result() { return std::move(result_); }

 private:
  // The key is w[0], so the numbers start at w[1]. A missing one counts as 0: "header 9000" gives
  // a pulse of 9000 and a space of 0, which Present() still accepts.
  static LircPair Pair(const std::vector<std::string>& w) {
    return LircPair{w.size() > 1 ? static_cast<std::uint32_t>(Number(w[1])) : 0,
                    w.size() > 2 ? static_cast<std::uint32_t>(Number(w[2])) : 0};
  }

  void Flags(const std::string& text) {
    std::string flag;
    std::istringstream in(Lower(text));
    while (std::getline(in, flag, '|')) {
      if (flag == "space_enc")
        remote_.Flags |= kSpaceEnc;
      else if (flag == "rc5" || flag == "shift_enc")
        remote_.Flags |= kRc5;
      else if (flag == "rc6")
        remote_.Flags |= kRc6;
      else if (flag == "const_length")
        remote_.Flags |= kConstLength;
      else if (flag == "reverse")
        remote_.Flags |= kReverse;
      else if (flag == "no_head_rep")
        remote_.Flags |= kNoHeadRep;
      else if (flag == "no_foot_rep")
        remote_.Flags |= kNoFootRep;
      else if (flag == "repeat_header")
        remote_.Flags |= kRepeatHeader;
      else if (std::find(std::begin(kUnmodelled), std::end(kUnmodelled), flag) !=
               std::end(kUnmodelled))
        skip_ = "flag " + flag;
    }
  }

  // The key arrives in lower case, the value as written. A repeated key overwrites the earlier
  // value, except that flags add up and the toggle position keeps its highest value.
  void Setting(const std::string& key, const std::vector<std::string>& w) {
    const std::string value = w.size() > 1 ? w[1] : "";
    if (key == "name")
      remote_.Name = value;
    else if (key == "bits")
      remote_.Bits = static_cast<int>(Number(value));
    else if (key == "flags")
      Flags(value);
    else if (key == "header")
      remote_.Header = Pair(w);
    else if (key == "one")
      remote_.One = Pair(w);
    else if (key == "zero")
      remote_.Zero = Pair(w);
    else if (key == "pre")
      remote_.Pre = Pair(w);
    else if (key == "post")
      remote_.Post = Pair(w);
    else if (key == "foot")
      remote_.Foot = Pair(w);
    else if (key == "repeat")
      remote_.Repeat = Pair(w);
    else if (key == "ptrail")
      remote_.PTrail = static_cast<std::uint32_t>(Number(value));
    else if (key == "plead")
      remote_.PLead = static_cast<std::uint32_t>(Number(value));
    else if (key == "pre_data_bits")
      remote_.PreDataBits = static_cast<int>(Number(value));
    else if (key == "pre_data")
      remote_.PreData = Number(value);
    else if (key == "post_data_bits")
      remote_.PostDataBits = static_cast<int>(Number(value));
    else if (key == "post_data")
      remote_.PostData = Number(value);
    else if (key == "gap")
      remote_.Gap = static_cast<std::uint32_t>(Number(value));
    else if (key == "repeat_gap")
      remote_.RepeatGap = static_cast<std::uint32_t>(Number(value));
    else if (key == "toggle_bit_mask")
      remote_.ToggleBitMask = Number(value);
    else if (key == "toggle_bit" || key == "repeat_bit")
      toggleBit_ = std::max(toggleBit_, static_cast<int>(Number(value)));
    else if (key == "rc6_mask")
      remote_.Rc6Mask = Number(value);
    else if (key == "min_repeat")
      remote_.MinRepeat = static_cast<int>(Number(value));
    else if (key == "frequency")
      remote_.Frequency = static_cast<std::uint32_t>(Number(value));
  }

  // The toggle position becomes a mask only here, because the bit counts it depends on may follow
  // it in the text. With 13 bits in all, position 3 gives 1 << 10, or 0x400. A mask given directly
  // wins, and a position beyond the last bit is ignored.
  void EndRemote() {
    inRemote_ = false;
    inCodes_ = false;
    // toggle_bit counts from the most significant of all bits, 1 first.
    if (toggleBit_ > 0 && remote_.ToggleBitMask == 0 && toggleBit_ <= remote_.AllBits())
      remote_.ToggleBitMask = std::uint64_t{1} << (remote_.AllBits() - toggleBit_);
    // A reason found while reading the remote takes precedence over these checks, so each remote
    // is counted under one reason only.
    if (skip_.empty() && !(remote_.One.Present() && remote_.Zero.Present()))
      skip_ = "no timings (codes of a USB or radio receiver)";
    if (skip_.empty() && remote_.Codes.empty())
      skip_ = "no codes";
    if (!skip_.empty()) {
      ++result_.Skipped[skip_];
      return;
    }
    // Without an encoding flag lircd takes the bits as space-encoded.
    if ((remote_.Flags & (kSpaceEnc | kRc5 | kRc6)) == 0)
      remote_.Flags |= kSpaceEnc;
    result_.Remotes.push_back(std::move(remote_));
  }

  std::string file_;
  LircRemote remote_;
  LircParse result_;
  bool inRemote_ = false;
  bool inCodes_ = false;
  int toggleBit_ = 0;
  std::string skip_;
};

}  // namespace

LircParse ParseLircdConf(std::string_view text, const std::string& file) {
  Parser parser(file);
  std::istringstream in{std::string(text)};
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    parser.Line(line);
  }
  return parser.Result();
}

}  // namespace velmora::corpus
