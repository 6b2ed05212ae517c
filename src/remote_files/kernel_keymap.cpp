/*
 * Reads a kernel keymap written in TOML and makes one button of each scancode or raw entry it
 * plays. It works in two passes: the lines first fill a list of protocol tables, then the tables
 * are turned into buttons, because a protocol's timings and variant must be complete before a
 * scancode can be encoded. Only the TOML such keymaps need is understood: three table headers and
 * one "key = value" per line, with strings, booleans and whole numbers. The first error ends the
 * work and leaves no buttons; a scancode that merely cannot be played becomes a button that says
 * why.
 */
#include "remote_files/kernel_keymap.h"

#include <cstdint>
#include <map>
#include <optional>

#include "remote_files/file_text.h"
#include "remote_files/kernel_protocols.h"
#include "remote_files/lirc_encoder.h"

namespace velmora {
namespace {

// The line without its comment: a "#" outside quotes.
std::string_view Uncommented(std::string_view line) {
  // The quote character that is open, or 0. Only the same character closes it, so an apostrophe
  // inside a double-quoted string is plain text and a "#" after it stays.
  char quote = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quote != 0) {
      if (c == quote)
        quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '#') {
      return line.substr(0, i);
    }
  }
  return line;
}

// The right side of a line: String counts when Text is set, Number otherwise. Booleans come as the
// numbers 1 and 0.
struct Value {
  bool Text = false;
  std::string String;
  std::uint64_t Number = 0;
};

struct Scancode {
  std::uint64_t Code = 0;
  std::string Key;
  std::uint32_t Line = 0;
};

struct RawEntry {
  std::string Key;
  std::string Raw;
  std::uint32_t Line = 0;
  std::uint32_t RawLine = 0;
};

// One [[protocols]] table with the sub-tables that follow it. Every number assigned in the table
// lands in Numbers under its key, known or not; Field picks out the ones that matter.
struct Protocol {
  std::uint32_t Line = 0;
  std::string Name;
  std::string Kind;
  std::string Variant;
  std::map<std::string, std::uint64_t> Numbers;
  std::vector<Scancode> Scancodes;
  std::vector<RawEntry> Raw;

  std::uint32_t Field(const std::string& key, std::uint32_t otherwise) const {
    const auto found = Numbers.find(key);
    return found == Numbers.end() ? otherwise : static_cast<std::uint32_t>(found->second);
  }
};

// The generic codes of the kernel's BPF decoders, played as lircd plays its remotes: the
// timing fields of the keymap, with the decoders' defaults.
std::optional<LircRemote> GenericRemote(const Protocol& protocol) {
  // Gives none for kinds other than the two generic ones, which tells ScancodeButtons to look for
  // a named kernel protocol instead.
  LircRemote remote;
  remote.Flags = kSpaceEnc | (protocol.Field("reverse", 0) != 0 ? kReverse : 0U);
  remote.Header = {protocol.Field("header_pulse", 2125), protocol.Field("header_space", 1875)};
  remote.Bits = static_cast<int>(protocol.Field("bits", 4));
  if (protocol.Kind == "pulse_distance") {
    const std::uint32_t pulse = protocol.Field("bit_pulse", 625);
    remote.One = {pulse, protocol.Field("bit_1_space", 1625)};
    remote.Zero = {pulse, protocol.Field("bit_0_space", 375)};
    // Here the spaces carry the bits, so a closing pulse is needed to mark where the last space
    // ends. In pulse_length the pulses carry them, and the trailer defaults to 0.
    remote.PTrail = protocol.Field("trailer_pulse", 625);
  } else if (protocol.Kind == "pulse_length") {
    const std::uint32_t space = protocol.Field("bit_space", 625);
    remote.One = {protocol.Field("bit_1_pulse", 1625), space};
    remote.Zero = {protocol.Field("bit_0_pulse", 375), space};
    remote.PTrail = protocol.Field("trailer_pulse", 0);
  } else {
    return std::nullopt;
  }
  return remote;
}

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  RemoteFileRead Read() {
    RemoteFileRead out;
    out.Remote.Format = RemoteFileFormat::kKernelKeymap;
    TextLines lines(text_);
    std::string_view line;
    while (!error_ && lines.Next(line)) {
      number_ = lines.Number();
      Line(TrimBlanks(Uncommented(line)));
    }
    if (!error_ && protocols_.empty())
      Fail(0, "no [[protocols]] table");
    if (!error_)
      Buttons(out.Remote);
    if (!error_ && out.Remote.Buttons.empty())
      Fail(0, "no scancodes and no raw entries: the keymap names no button");
    if (error_) {
      out.Error = error_;
      out.Remote.Buttons.clear();
    }
    return out;
  }

 private:
  enum class Section { kNone, kProtocol, kScancodes, kRaw };

  // Only notes the error, the first one winning; callers must return by themselves, and the loops
  // test error_ to stop.
  void Fail(std::uint32_t line, const std::string& what) {
    if (!error_)
      error_ = RemoteFileError{line, what};
  }

  void Line(std::string_view line) {
    if (line.empty())
      return;
    if (line.front() == '[') {
      Table(line);
      return;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      Fail(number_, "\"" + std::string(line) + "\" is no \"key = value\" line");
      return;
    }
    std::string_view key = TrimBlanks(line.substr(0, equals));
    // TOML allows a quoted key: "0x1e" and 0x1e name the same scancode.
    if (key.size() >= 2 && (key.front() == '"' || key.front() == '\'') && key.back() == key.front())
      key = key.substr(1, key.size() - 2);
    const std::optional<Value> value = ValueOf(TrimBlanks(line.substr(equals + 1)));
    if (!value)
      return;
    Assign(std::string(key), *value);
  }

  // Sets where the following assignments go. The headers are compared whole, so blanks inside the
  // brackets make a table unknown.
  void Table(std::string_view line) {
    if (line == "[[protocols]]") {
      protocols_.push_back(Protocol{number_, {}, {}, {}, {}, {}, {}});
      section_ = Section::kProtocol;
      return;
    }
    // Sub-tables belong to the latest [[protocols]], so one must exist before back() is called
    // below.
    if (protocols_.empty()) {
      Fail(number_, std::string(line) + " before the first [[protocols]]");
      return;
    }
    if (line == "[protocols.scancodes]") {
      section_ = Section::kScancodes;
    } else if (line == "[[protocols.raw]]") {
      protocols_.back().Raw.push_back(RawEntry{{}, {}, number_, 0});
      section_ = Section::kRaw;
    } else {
      Fail(number_, "unknown table " + std::string(line));
    }
  }

  // A string is taken as it stands between its quotes, without escapes. Whatever is no string,
  // boolean or C number, an array for instance, is an error.
  std::optional<Value> ValueOf(std::string_view text) {
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'')) {
      if (text.back() != text.front()) {
        Fail(number_, "the string " + std::string(text) + " is not closed");
        return std::nullopt;
      }
      return Value{true, std::string(text.substr(1, text.size() - 2)), 0};
    }
    if (text == "true" || text == "false")
      return Value{false, {}, text == "true" ? 1U : 0U};
    if (const std::optional<std::uint64_t> number = CNumber(text))
      return Value{false, {}, *number};
    Fail(number_, "\"" + std::string(text) + "\" is neither a string nor a whole number");
    return std::nullopt;
  }

  void Assign(const std::string& key, const Value& value) {
    if (section_ == Section::kNone) {
      Fail(number_, "\"" + key + "\" before the first [[protocols]]");
      return;
    }
    // There is a last table here: section_ leaves kNone only once a protocol was added. Likewise
    // kRaw is set only after a raw entry was added, so Raw.back() exists below.
    Protocol& protocol = protocols_.back();
    if (section_ == Section::kScancodes) {
      const std::optional<std::uint64_t> code = CNumber(key);
      if (!code) {
        Fail(number_, "the scancode \"" + key + "\" is no number");
        return;
      }
      if (!value.Text || value.String.empty()) {
        Fail(number_, "scancode " + key + " has no key name (a string)");
        return;
      }
      protocol.Scancodes.push_back(Scancode{*code, value.String, number_});
      return;
    }
    if (section_ == Section::kRaw) {
      RawEntry& entry = protocol.Raw.back();
      if (key == "keycode" && value.Text) {
        entry.Key = value.String;
      } else if (key == "raw" && value.Text) {
        entry.Raw = value.String;
        entry.RawLine = number_;
      } else {
        Fail(number_, "a raw entry holds a keycode and a raw string, not \"" + key + "\"");
      }
      return;
    }
    if (key == "name" || key == "protocol" || key == "variant") {
      if (!value.Text) {
        Fail(number_, "\"" + key + "\" is no string");
        return;
      }
      (key == "name"       ? protocol.Name
       : key == "protocol" ? protocol.Kind
                           : protocol.Variant) = value.String;
      return;
    }
    if (value.Text) {
      Fail(number_, "\"" + key + "\" is no number");
      return;
    }
    // A key given twice keeps its last value. "reverse = true" arrives here as 1.
    protocol.Numbers[key] = value.Number;
  }

  // The second pass, in the order of the file. The names of several tables are joined: "tv" and
  // "dvd" give "tv, dvd".
  void Buttons(ImportedRemote& remote) {
    for (const Protocol& protocol : protocols_) {
      if (protocol.Kind.empty()) {
        Fail(protocol.Line, "the [[protocols]] table names no protocol");
        return;
      }
      if (!protocol.Name.empty())
        remote.Name += (remote.Name.empty() ? "" : ", ") + protocol.Name;
      // The kind decides which list gives the buttons: the raw entries for "raw", the scancodes
      // for any other.
      if (protocol.Kind == "raw")
        RawButtons(protocol, remote);
      else
        ScancodeButtons(protocol, remote);
      if (error_)
        return;
    }
  }

  void RawButtons(const Protocol& protocol, ImportedRemote& remote) {
    for (const RawEntry& entry : protocol.Raw) {
      // Lines are counted from 1, so a RawLine of 0 means that no raw string was given.
      if (entry.Key.empty() || entry.RawLine == 0) {
        Fail(entry.Line, "a raw entry without its keycode or raw string");
        return;
      }
      ImportedButton button;
      button.Name = entry.Key;
      button.Line = entry.Line;
      button.Protocol = "raw";
      button.Remote = protocol.Name;
      std::string_view rest = entry.Raw;
      while (!(rest = TrimBlanks(rest)).empty()) {
        const std::size_t space = rest.find_first_of(" \t");
        std::string_view word = rest.substr(0, space);
        rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space);
        // The sign only says pulse or space, which the position tells already: "+9000 -4500 +560"
        // gives 9000, 4500, 560. A sign standing alone leaves an empty word, which CNumber
        // refuses.
        if (word.front() == '+' || word.front() == '-')
          word.remove_prefix(1);
        const std::optional<std::uint64_t> micros = CNumber(word);
        if (!micros || *micros == 0 || *micros > kMode2Limit) {
          Fail(entry.RawLine, "\"" + std::string(word) + "\" in the raw signal of " + entry.Key +
                                  " is no duration");
          return;
        }
        button.Durations.push_back(static_cast<std::uint32_t>(*micros));
      }
      if (button.Durations.empty()) {
        Fail(entry.RawLine, "the raw signal of " + entry.Key + " is empty");
        return;
      }
      // An even count ends in a space; dropping it makes the signal end with a pulse. At least one
      // duration is left, since an empty list was refused above.
      if (button.Durations.size() % 2 == 0)
        button.Durations.pop_back();
      remote.Buttons.push_back(std::move(button));
    }
  }

  // Tries three ways for each code: the generic timings, a named kernel protocol, or a button
  // without a signal. The last is no error, so one unplayable code does not cost the user the rest
  // of the keymap.
  void ScancodeButtons(const Protocol& protocol, ImportedRemote& remote) {
    const std::optional<LircRemote> generic = GenericRemote(protocol);
    // Codes are held in 64 bits, so no more can be sent. A count too large for int that came out
    // negative is refused here as well.
    if (generic && (generic->Bits < 1 || generic->Bits > 64)) {
      Fail(protocol.Line, "bits " + std::to_string(generic->Bits) + " is not between 1 and 64");
      return;
    }
    for (const Scancode& scancode : protocol.Scancodes) {
      ImportedButton button;
      button.Name = scancode.Key;
      button.Line = scancode.Line;
      button.Remote = protocol.Name;
      // Shows the code as the keymap has it; the copy changed further down is only for sending.
      button.Code = "scancode 0x" + HexDigits(scancode.Code);
      if (generic) {
        button.Protocol = protocol.Kind;
        button.Durations =
            EncodeLircPress(*generic, LircCode{scancode.Key, scancode.Code, {}, scancode.Line});
      } else if (std::optional<KernelProtocol> kernel =
                     KernelProtocolOf(protocol.Kind, protocol.Variant, scancode.Code)) {
        std::uint64_t code = scancode.Code;
        // Captures code by reference on purpose: the last test below must see it after bit 15 was
        // cleared, as when 0x800f8422 becomes 0x800f0422.
        const auto fits = [&](KernelProtocol p) { return (code & ~KernelScancodeMask(p)) == 0; };
        // The variant is what ir-ctl sends with; the kernel decodes every variant of the family
        // and names a scancode by what the frame holds, so keymaps mix them (a necx code in a
        // "nec" table). A code wider than the variant is of the variant its width tells.
        if (!fits(*kernel)) {
          // An empty variant leaves the choice to the code itself. The result is taken only if the
          // code fits it; otherwise the stated variant stays and is named in the message.
          const std::optional<KernelProtocol> byWidth =
              KernelProtocolOf(protocol.Kind, "", scancode.Code);
          if (byWidth && fits(*byWidth))
            kernel = byWidth;
        }
        button.Protocol = KernelProtocolName(*kernel);
        // Media Center remotes flip bit 15 at every press; receivers that decode them in their
        // own hardware (iMON's) keep it in their keymaps.
        if (*kernel == KernelProtocol::kRc6Mce)
          code &= ~std::uint64_t{0x8000};
        if (fits(*kernel)) {
          const KernelPress press = EncodeKernelScancode(*kernel, code);
          button.Durations = press.Durations;
          button.CarrierHz = press.CarrierHz;
        } else {
          button.NoSignal = "scancode 0x" + HexDigits(scancode.Code) + " is wider than " +
                            button.Protocol + " sends";
        }
      } else {
        button.Protocol = protocol.Kind;
        button.NoSignal = "protocol \"" + protocol.Kind +
                          (protocol.Variant.empty() ? "" : "\" variant \"" + protocol.Variant) +
                          "\" is not one this program can play";
      }
      remote.Buttons.push_back(std::move(button));
    }
  }

  // The longest duration taken from a raw string, 16777215 µs; it also keeps the cast to 32 bits
  // free of loss.
  static constexpr std::uint64_t kMode2Limit = 0xFFFFFF;

  std::string_view text_;
  std::uint32_t number_ = 0;
  Section section_ = Section::kNone;
  std::vector<Protocol> protocols_;
  std::optional<RemoteFileError> error_;
};

}  // namespace

// Judges by the first line that holds more than blanks and a comment, so a long text of another
// format is given up early. True does not mean that ReadKernelKeymap will succeed.
bool LooksLikeKernelKeymap(std::string_view text) {
  TextLines lines(text);
  std::string_view line;
  while (lines.Next(line)) {
    line = TrimBlanks(Uncommented(line));
    if (!line.empty())
      return line == "[[protocols]]";
  }
  return false;
}

RemoteFileRead ReadKernelKeymap(std::string_view text) {
  return Reader(text).Read();
}

}  // namespace velmora
