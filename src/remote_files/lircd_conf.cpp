/*
 * Reads the text of a lircd.conf line by line into remotes that the encoder can send. The Parser
 * remembers which block it is in and gathers one remote at a time; its "end remote" line decides
 * whether that remote joins the result or is only counted with a reason. Errors do not stop the
 * reading: the first one is kept with its line, and later lines are still read. Lines must be fed
 * in file order, and the result is taken once, after the last of them.
 */
#include "remote_files/lircd_conf.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

#include "remote_files/file_text.h"

namespace velmora {
namespace {

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which
// bytes above 0x7F are where char is signed.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// lircd reads numbers as C does: 0x for hexadecimal, a leading 0 for octal.
std::optional<std::uint64_t> Number(const std::string& text) {
  return CNumber(text);
}

// A '#' starts a comment only at the beginning of a word: "KEY_1 0x10 # one" gives two words,
// while "KEY#1" stays whole. A blank or comment line gives an empty list.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string word;
  while (in >> word) {
    if (word[0] == '#')
      break;
    words.push_back(word);
  }
  return words;
}

// Limits that EndRemote checks. They bound the work of the encoder, which loops over the bits and
// repeats of a remote.
constexpr int kMaxBits = 256;
constexpr int kMaxMinRepeat = 16;

// The flags lircd knows that this model does not send: such remotes are counted, not used.
const char* const kUnmodelled[] = {"rcmm",   "goldstar", "grundig",    "bo",
                                   "serial", "xmp",      "space_first"};

// Block state lives in the flags below, and remote_ is filled while inRemote_ is set. Keywords and
// setting names are compared in lower case, but button and remote names keep their spelling.
class Parser {
 public:
  explicit Parser(const std::string& file) : file_(file) {}

  void Line(const std::string& line) {
    // Counted before blank lines are left out, so that messages and LircCode::Line match the lines
    // of the file.
    ++number_;
    const std::vector<std::string> w = Words(line);
    if (w.empty())
      return;
    const std::string key = Lower(w[0]);
    // Tested ahead of the block state, since these lines change it and must be seen inside codes
    // and raw_codes too.
    if (key == "begin" && w.size() > 1) {
      Begin(Lower(w[1]));
      return;
    }
    if (key == "end" && w.size() > 1) {
      End(Lower(w[1]));
      return;
    }
    if (!inRemote_) {
      Fail("\"" + w[0] + "\" outside a \"begin remote\" block");
      return;
    }
    if (inRaw_) {
      RawLine(key, w);
      return;
    }
    if (inCodes_) {
      if (key == "name")
        return;
      if (w.size() < 2) {
        Fail("button \"" + w[0] + "\" has no code");
        return;
      }
      const std::optional<std::uint64_t> code = Number(w[1]);
      if (!code) {
        Fail("the code \"" + w[1] + "\" of button \"" + w[0] + "\" is no number");
        return;
      }
      // Only the first word after the name is read as the code; further words on the line are
      // ignored.
      remote_.Codes.push_back(LircCode{w[0], *code, {}, number_});
      return;
    }
    Setting(key, w);
  }

  // Moves the result out, so it is for one call after the last line. A remote still open here is
  // reported but does not reach Remotes, because only EndRemote puts it there.
  LircParse Result() {
    if (inRemote_)
      Fail("the file ended inside the remote begun at line " + std::to_string(remoteLine_) +
           " (no \"end remote\")");
    return std::move(result_);
  }

 private:
  void Fail(const std::string& what) {
    // One mistake can make many later lines fail: without "begin remote", each setting is an
    // error. The first message points to where it started.
    if (!result_.Error)
      result_.Error = RemoteFileError{number_, what};
  }

  void Begin(const std::string& what) {
    if (what == "remote") {
      if (inRemote_)
        Fail("\"begin remote\" inside the remote begun at line " + std::to_string(remoteLine_));
      // A remote that is still open is dropped here with all it had gathered, and is not counted
      // in Skipped.
      remote_ = LircRemote{};
      remote_.File = file_;
      inRemote_ = true;
      inCodes_ = inRaw_ = false;
      remoteLine_ = number_;
      // skip_ and toggleBit_ belong to one remote but are no part of LircRemote, so the assignment
      // above does not clear them. Left alone, an unmodelled flag would also leave out the next
      // remote.
      skip_.clear();
      toggleBit_ = 0;
      return;
    }
    if (!inRemote_) {
      Fail("\"begin " + what + "\" outside a \"begin remote\" block");
      return;
    }
    if (inCodes_ || inRaw_)
      Fail("\"begin " + what + "\" inside a block of codes");
    if (what == "codes") {
      inCodes_ = true;
    } else if (what == "raw_codes") {
      inRaw_ = true;
      remote_.RawCodes = true;
    }
  }

  // A wrong closing word is reported, yet the blocks are closed all the same, so that the lines
  // after it are read as settings again.
  void End(const std::string& what) {
    if (what == "codes" || what == "raw_codes") {
      if (what == "codes" ? !inCodes_ : !inRaw_)
        Fail("\"end " + what + "\" without its \"begin " + what + "\"");
      // The last button has no following "name" line to close it.
      if (inRaw_)
        EndRawButton();
      inCodes_ = inRaw_ = false;
    } else if (what == "remote") {
      if (!inRemote_)
        Fail("\"end remote\" without its \"begin remote\"");
      else if (inCodes_ || inRaw_)
        Fail("\"end remote\" inside a block of codes (no \"end codes\")");
      if (inRemote_)
        EndRemote();
    }
  }

  // raw_codes: "name BUTTON", then its durations over as many lines as it takes.
  void RawLine(const std::string& key, const std::vector<std::string>& w) {
    if (key == "name") {
      // The previous button is closed before the new name is checked. After a "name" without a
      // word, durations are therefore reported instead of being added to the previous button.
      EndRawButton();
      if (w.size() < 2) {
        Fail("\"name\" without the button's name");
        return;
      }
      remote_.Codes.push_back(LircCode{w[1], 0, {}, number_});
      rawOpen_ = true;
      return;
    }
    if (!rawOpen_) {
      Fail("durations before the first \"name\" of raw_codes");
      return;
    }
    for (const std::string& word : w) {
      const std::optional<std::uint64_t> micros = Number(word);
      // Durations alternate between pulse and space by their place, so a 0 is refused. The upper
      // limit, 0xFFFFFF µs, is about 16.8 seconds. A bad word ends its line, but the durations
      // before it stay.
      if (!micros || *micros == 0 || *micros > 0xFFFFFF) {
        Fail("\"" + word + "\" in the signal of button \"" + remote_.Codes.back().Name +
             "\" is no duration");
        return;
      }
      remote_.Codes.back().Raw.push_back(static_cast<std::uint32_t>(*micros));
    }
  }

  // Does nothing when no button is open, so it may be called at any "name" or end of the block.
  void EndRawButton() {
    if (!rawOpen_)
      return;
    rawOpen_ = false;
    LircCode& code = remote_.Codes.back();
    if (code.Raw.empty()) {
      // The message gives the line of the button's name itself, because number_ has already moved
      // on to the line that closed it.
      Fail("button \"" + code.Name + "\" (line " + std::to_string(code.Line) +
           ") has no durations");
      return;
    }
    // A space written after the last pulse is the gap, no part of the signal.
    if (code.Raw.size() % 2 == 0)
      code.Raw.pop_back();
  }

  // A missing word gives 0 without an error: "header 9000" becomes a pulse of 9000 and a space of
  // 0. A word that is no number, or does not fit 32 bits, is reported and also gives 0.
  std::uint32_t Micros(const std::vector<std::string>& w, std::size_t index) {
    if (w.size() <= index)
      return 0;
    const std::optional<std::uint64_t> value = Number(w[index]);
    if (!value || *value > 0xFFFFFFFF) {
      Fail("\"" + w[index] + "\" of \"" + w[0] + "\" is no number");
      return 0;
    }
    return static_cast<std::uint32_t>(*value);
  }

  std::uint64_t Value(const std::vector<std::string>& w) {
    if (w.size() < 2)
      return 0;
    const std::optional<std::uint64_t> value = Number(w[1]);
    if (!value) {
      Fail("\"" + w[1] + "\" of \"" + w[0] + "\" is no number");
      return 0;
    }
    return *value;
  }

  // A braced list is evaluated from left to right, so if both words are bad the message names the
  // pulse.
  LircPair Pair(const std::vector<std::string>& w) { return LircPair{Micros(w, 1), Micros(w, 2)}; }

  // Splits at '|' and adds to the flags already set: "RC5|CONST_LENGTH" sets kRc5 and
  // kConstLength. Names known to neither list are passed over. RAW_CODES is one of them, as
  // RawCodes is set by the "begin raw_codes" line.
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

  void Setting(const std::string& key, const std::vector<std::string>& w) {
    const std::string value = w.size() > 1 ? w[1] : "";
    // A lambda, so that the value is read as a number only for the keys that need one. Read up
    // front, a remote's name would be reported as no number.
    const auto count = [&] { return static_cast<int>(Value(w)); };
    // Keys without a branch here, such as eps and aeps, are ignored without an error.
    if (key == "name")
      remote_.Name = value;
    else if (key == "bits")
      remote_.Bits = count();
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
      remote_.PTrail = Micros(w, 1);
    else if (key == "plead")
      remote_.PLead = Micros(w, 1);
    else if (key == "pre_data_bits")
      remote_.PreDataBits = count();
    else if (key == "pre_data")
      remote_.PreData = Value(w);
    else if (key == "post_data_bits")
      remote_.PostDataBits = count();
    else if (key == "post_data")
      remote_.PostData = Value(w);
    else if (key == "gap")
      remote_.Gap = Micros(w, 1);
    else if (key == "repeat_gap")
      remote_.RepeatGap = Micros(w, 1);
    else if (key == "toggle_bit_mask")
      remote_.ToggleBitMask = Value(w);
    else if (key == "toggle_bit" || key == "repeat_bit")
      toggleBit_ = std::max(toggleBit_, count());
    else if (key == "rc6_mask")
      remote_.Rc6Mask = Value(w);
    else if (key == "min_repeat")
      remote_.MinRepeat = count();
    else if (key == "frequency")
      remote_.Frequency = Micros(w, 1);
  }

  // Checks the gathered remote and either adds it to Remotes or counts it under one reason. The
  // reasons are tried in order and the first found stays: an unmodelled flag, then missing
  // timings, then no codes.
  void EndRemote() {
    // Cleared before the checks, so that each early return below leaves the parser ready for the
    // next "begin remote".
    inRemote_ = false;
    inCodes_ = inRaw_ = false;
    // Numbers no remote sends would only make frames of millions of bits.
    if (remote_.Bits < 0 || remote_.PreDataBits < 0 || remote_.PostDataBits < 0 ||
        remote_.AllBits() > kMaxBits)
      Fail("remote \"" + remote_.Name + "\" has more than " + std::to_string(kMaxBits) +
           " bits a frame");
    if (remote_.MinRepeat < 0 || remote_.MinRepeat > kMaxMinRepeat)
      Fail("min_repeat of remote \"" + remote_.Name + "\" is not between 0 and " +
           std::to_string(kMaxMinRepeat));
    if (result_.Error && result_.Error->Line == number_) {
      ++result_.Skipped["broken"];
      return;
    }
    // toggle_bit counts from the most significant of all bits, 1 first.
    if (toggleBit_ > 0 && remote_.ToggleBitMask == 0 && toggleBit_ <= remote_.AllBits())
      remote_.ToggleBitMask = std::uint64_t{1} << (remote_.AllBits() - toggleBit_);
    // Raw buttons carry their own durations, so they need no bit timings. One nonzero length is
    // enough for a pair to count as present.
    if (skip_.empty() && !remote_.RawCodes && !(remote_.One.Present() && remote_.Zero.Present()))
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
    // remote_ is left moved from. Nothing reads it until Begin assigns a fresh one, as inRemote_
    // is already false.
    result_.Remotes.push_back(std::move(remote_));
  }

  std::string file_;
  LircRemote remote_;
  LircParse result_;
  bool inRemote_ = false;
  bool inCodes_ = false;
  bool inRaw_ = false;
  // Set while the last entry of remote_.Codes still takes durations.
  bool rawOpen_ = false;
  std::uint32_t number_ = 0;
  std::uint32_t remoteLine_ = 0;
  // The larger of the toggle_bit and repeat_bit values, so a 0 in one does not undo the other. It
  // is used only if toggle_bit_mask gave no mask: with 13 bits in all, 2 becomes 1 << 11, or
  // 0x800.
  int toggleBit_ = 0;
  // Why this remote will be left out, as the key for Skipped; empty while it can be used. Of
  // several unmodelled flags the last one is named.
  std::string skip_;
};

}  // namespace

LircParse ParseLircdConf(std::string_view text, const std::string& file) {
  Parser parser(file);
  std::istringstream in{std::string(text)};
  std::string line;
  // A last line without a line break is read as well, so an "end remote" there still closes its
  // remote.
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    parser.Line(line);
  }
  return parser.Result();
}

}  // namespace velmora
