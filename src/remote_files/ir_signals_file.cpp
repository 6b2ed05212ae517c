/*
 * Turns the text of an IR signals file into a list of entries, or into the first error with the
 * entries completed before it. Lines are trimmed, split at their first colon and handed to a small
 * state machine: two header lines in fixed order, then the keys of entries. An entry stays open
 * while its keys come, in any order, and is checked and kept only when the next "name" or the end
 * of the text closes it. Once a step reports failure, nothing more is read.
 */
#include "remote_files/ir_signals_file.h"

#include <charconv>
#include <cstdio>

#include "remote_files/file_text.h"

namespace velmora {
namespace {

// Good for one Read: the result is moved out of it. It holds views into the text, so the text must
// outlive it.
class Reader {
 public:
  explicit Reader(std::string_view text) : lines_(text) {}

  IrSignalsParse Read() {
    while (NextLine()) {
      if (line_.empty() || line_.front() == '#')
        continue;
      // Only the first colon splits, so a name such as "TV: Power" keeps its own.
      const std::size_t colon = line_.find(':');
      if (colon == std::string_view::npos) {
        Fail("\"" + std::string(line_) + "\" is no \"key: value\" line");
        return std::move(out_);
      }
      if (!Take(TrimBlanks(line_.substr(0, colon)), TrimBlanks(line_.substr(colon + 1))))
        return std::move(out_);
    }
    if (state_ != State::kEntries)
      out_.Error =
          RemoteFileError{0, "the file ended before its \"Filetype\" and \"Version\" lines"};
    else
      Finish();
    return std::move(out_);
  }

 private:
  enum class State { kFiletype, kVersion, kEntries };

  bool NextLine() {
    if (!lines_.Next(line_))
      return false;
    line_ = TrimBlanks(line_);
    number_ = lines_.Number();
    return true;
  }

  // Gives false in every case, so that a caller can report and stop in one statement; the first
  // error stays.
  bool Fail(const std::string& what) {
    if (!out_.Error)
      out_.Error = RemoteFileError{number_, what};
    return false;
  }

  bool Take(std::string_view key, std::string_view value) {
    if (state_ == State::kFiletype) {
      if (key != "Filetype" || value != "IR signals file")
        return Fail("expected \"Filetype: IR signals file\"");
      state_ = State::kVersion;
      return true;
    }
    if (state_ == State::kVersion) {
      if (key != "Version" || value != "1")
        return Fail("expected \"Version: 1\"");
      state_ = State::kEntries;
      return true;
    }
    // A new name is the only sign that the entry before it is complete, so that one is checked
    // first; then entry and flags start afresh, or the old entry's keys would count for the new
    // one.
    if (key == "name") {
      if (open_ && !Finish())
        return false;
      entry_ = IrSignalEntry{};
      entry_.Name = std::string(value);
      entry_.Line = number_;
      open_ = true;
      seen_ = {};
      return true;
    }
    if (!open_)
      return Fail("\"" + std::string(key) + "\" before the first \"name:\"");
    if (key == "type") {
      if (value != "raw" && value != "parsed")
        return Fail("type \"" + std::string(value) + "\" is neither raw nor parsed");
      entry_.Raw = value == "raw";
      seen_.Type = true;
    } else if (key == "frequency") {
      if (!Number(value, entry_.Frequency))
        return false;
    } else if (key == "duty_cycle") {
      if (std::sscanf(std::string(value).c_str(), "%lf", &entry_.DutyCycle) != 1)
        return Fail("duty_cycle \"" + std::string(value) + "\" is no number");
    } else if (key == "data") {
      if (!Durations(value))
        return false;
      seen_.Data = true;
    } else if (key == "protocol") {
      entry_.Protocol = std::string(value);
    } else if (key == "address") {
      if (!Bytes(value, entry_.Address, "address"))
        return false;
      seen_.Address = true;
    } else if (key == "command") {
      if (!Bytes(value, entry_.Command, "command"))
        return false;
      seen_.Command = true;
    } else {
      return Fail("unknown key \"" + std::string(key) + "\"");
    }
    return true;
  }

  bool Number(std::string_view text, std::uint32_t& out) {
    // from_chars takes no sign and no blanks and reports a value above 32 bits as an error; the
    // end test refuses a rest, as in "38000Hz".
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty())
      return Fail("\"" + std::string(text) + "\" is no whole number");
    return true;
  }

  // Appends, so a second "data" line continues the first. An empty value passes here and is
  // refused by Finish if the entry is raw.
  bool Durations(std::string_view value) {
    while (!value.empty()) {
      const std::size_t space = value.find(' ');
      const std::string_view word = value.substr(0, space);
      std::uint32_t micros = 0;
      if (!Number(word, micros))
        return false;
      if (micros == 0)
        return Fail("a duration of 0 µs");
      entry_.Durations.push_back(micros);
      value =
          space == std::string_view::npos ? std::string_view{} : TrimBlanks(value.substr(space));
    }
    return true;
  }

  bool Bytes(std::string_view value, std::array<std::uint8_t, 4>& out, const char* what) {
    std::size_t count = 0;
    while (!value.empty()) {
      const std::size_t space = value.find(' ');
      const std::string_view word = value.substr(0, space);
      unsigned byte = 0;
      const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), byte, 16);
      if (error != std::errc{} || end != word.data() + word.size() || word.size() != 2)
        return Fail(std::string(what) + " byte \"" + std::string(word) +
                    "\" is not two hex digits");
      // Tested before the store, so a fifth byte is never written past the array.
      if (count == out.size())
        return Fail(std::string(what) + " has more than four bytes");
      out[count++] = static_cast<std::uint8_t>(byte);
      value =
          space == std::string_view::npos ? std::string_view{} : TrimBlanks(value.substr(space));
    }
    if (count != out.size())
      return Fail(std::string(what) + " has " + std::to_string(count) + " bytes, not four");
    return true;
  }

  // Checks the entry read so far and keeps it.
  bool Finish() {
    if (!open_)
      return true;
    open_ = false;
    // The error's line number is that of the line being read, often the next entry's "name"; the
    // message therefore carries the line where this entry began.
    const std::string which =
        "entry \"" + entry_.Name + "\" (line " + std::to_string(entry_.Line) + ")";
    if (!seen_.Type)
      return Fail(which + " has no type");
    // The empty case must go first: 0 is even too, and the drop below would pop from an empty
    // list. With 9000 4500 560 40000 it drops the 40000 and leaves three.
    if (entry_.Raw && (!seen_.Data || entry_.Durations.empty()))
      return Fail(which + " is raw without data");
    // Some receivers write the quiet after the last mark: no part of the signal.
    if (entry_.Raw && entry_.Durations.size() % 2 == 0)
      entry_.Durations.pop_back();
    if (!entry_.Raw && (entry_.Protocol.empty() || !seen_.Address || !seen_.Command))
      return Fail(which + " is parsed without protocol, address and command");
    out_.Entries.push_back(std::move(entry_));
    return true;
  }

  // Which keys the open entry has had. Address and command need flags of their own because four
  // zero bytes are a valid value.
  struct Seen {
    bool Type = false;
    bool Data = false;
    bool Address = false;
    bool Command = false;
  };

  TextLines lines_;
  std::string_view line_;
  std::uint32_t number_ = 0;
  State state_ = State::kFiletype;
  IrSignalsParse out_;
  IrSignalEntry entry_;
  bool open_ = false;
  Seen seen_;
};

// "04 01 00 00" gives 0x0104, that is 260. The bytes are widened before the shift, so the top one
// does not reach a sign bit.
std::uint32_t LittleEndian(const std::array<std::uint8_t, 4>& bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

}  // namespace

std::uint32_t IrSignalEntry::AddressValue() const {
  return LittleEndian(Address);
}

std::uint32_t IrSignalEntry::CommandValue() const {
  return LittleEndian(Command);
}

IrSignalsParse ParseIrSignalsFile(std::string_view text) {
  return Reader(text).Read();
}

}  // namespace velmora
