#include "remote_files/pronto.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "remote_files/file_text.h"
#include "remote_files/kernel_protocols.h"

namespace velmora {
namespace {

// One unit of the frequency word: the Pronto's clock, µs.
constexpr double kProntoClock = 0.241246;

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> out;
  while (!(text = TrimBlanks(text)).empty()) {
    const std::size_t space = text.find_first_of(" \t");
    out.push_back(text.substr(0, space));
    text = space == std::string_view::npos ? std::string_view{} : text.substr(space);
  }
  return out;
}

std::optional<std::uint16_t> HexWord(std::string_view word) {
  if (word.size() != 4)
    return std::nullopt;
  std::uint16_t value = 0;
  for (const char c : word) {
    int digit = -1;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    if (digit < 0)
      return std::nullopt;
    value = static_cast<std::uint16_t>(value << 4 | digit);
  }
  return value;
}

bool IsProntoType(std::string_view word) {
  return word == "0000" || word == "0100" || word == "5000" || word == "5001" || word == "900A" ||
         word == "900a";
}

// The name and the code's words of a line, when it has the make-up of a Pronto line.
struct Split {
  std::string Name;
  std::vector<std::string_view> Code;
};

std::optional<Split> SplitLine(std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon != std::string_view::npos) {
    const std::vector<std::string_view> code = Words(line.substr(colon + 1));
    if (code.empty() || !IsProntoType(code[0]))
      return std::nullopt;
    return Split{std::string(TrimBlanks(line.substr(0, colon))), code};
  }
  std::vector<std::string_view> words = Words(line);
  if (words.size() < 2 || !IsProntoType(words[1]))
    return std::nullopt;
  Split out{std::string(words[0]), {}};
  out.Code.assign(words.begin() + 1, words.end());
  return out;
}

bool Passed(std::string_view line) {
  return line.empty() || line.front() == '#';
}

class LineReader {
 public:
  LineReader(std::uint32_t number, Split split) : number_(number), split_(std::move(split)) {}

  std::optional<ImportedButton> Read() {
    ImportedButton button;
    button.Name = split_.Name;
    button.Line = number_;
    if (button.Name.empty())
      return Fail("a code without a name");
    for (const std::string_view word : split_.Code) {
      const std::optional<std::uint16_t> value = HexWord(word);
      if (!value)
        return Fail("\"" + std::string(word) + "\" in the code of " + button.Name +
                    " is not four hex digits");
      words_.push_back(*value);
    }
    if (words_.size() < 4)
      return Fail("the code of " + button.Name + " has fewer than four words");
    const std::uint16_t type = words_[0];
    if (type == 0x0000 || type == 0x0100)
      return Learned(std::move(button), type == 0x0000);
    if (type == 0x5000 || type == 0x5001)
      return Rc5OrRc6(std::move(button), type == 0x5000);
    return Fail("the code of " + button.Name +
                " is of Pronto type 900A (NEC), which this program does not read; learned "
                "codes (0000, 0100), 5000 and 5001 it does");
  }

  const RemoteFileError& Error() const { return error_; }

 private:
  std::optional<ImportedButton> Fail(const std::string& what) {
    error_ = RemoteFileError{number_, what};
    return std::nullopt;
  }

  std::optional<ImportedButton> Learned(ImportedButton button, bool modulated) {
    const std::uint16_t frequency = words_[1];
    const std::size_t once = words_[2];
    const std::size_t repeat = words_[3];
    if (frequency == 0)
      return Fail("the frequency word of " + button.Name + " is 0");
    if (once + repeat == 0)
      return Fail("the code of " + button.Name + " holds no burst pair");
    if (words_.size() != 4 + 2 * (once + repeat))
      return Fail("the code of " + button.Name + " has " + std::to_string(words_.size()) +
                  " words; its counts (" + std::to_string(once) + " and " + std::to_string(repeat) +
                  " burst pairs) ask for " + std::to_string(4 + 2 * (once + repeat)));
    const double period = frequency * kProntoClock;
    for (std::size_t i = 4; i < words_.size(); ++i) {
      if (words_[i] == 0)
        return Fail("a burst of length 0 in the code of " + button.Name);
      button.Durations.push_back(static_cast<std::uint32_t>(std::lround(words_[i] * period)));
    }
    // The last space is the quiet after the press, no part of it.
    button.Durations.pop_back();
    button.Protocol = modulated ? "learned" : "learned, unmodulated";
    button.CarrierHz = modulated ? static_cast<std::uint32_t>(std::lround(1e6 / period)) : 0;
    return button;
  }

  std::optional<ImportedButton> Rc5OrRc6(ImportedButton button, bool rc5) {
    if (words_.size() != 6 || words_[2] != 0 || words_[3] != 2)
      return Fail("a code of type " + std::string(rc5 ? "5000" : "5001") +
                  " is the frequency "
                  "word, 0000 0002, the system and the command: six words");
    const std::uint16_t system = words_[4];
    const std::uint16_t command = words_[5];
    if (system > (rc5 ? 0x1F : 0xFF) || command > (rc5 ? 0x7F : 0xFF))
      return Fail("system " + std::to_string(system) + " or command " + std::to_string(command) +
                  " of " + button.Name + " is out of " + (rc5 ? "RC-5's" : "RC-6's") + " range");
    const KernelPress press =
        EncodeKernelScancode(rc5 ? KernelProtocol::kRc5 : KernelProtocol::kRc6Mode0,
                             static_cast<std::uint64_t>(system) << 8 | command);
    button.Durations = press.Durations;
    button.CarrierHz = press.CarrierHz;
    button.Protocol = rc5 ? "RC-5" : "RC-6";
    button.Code = "system " + std::to_string(system) + " command " + std::to_string(command);
    return button;
  }

  std::uint32_t number_;
  Split split_;
  std::vector<std::uint16_t> words_;
  RemoteFileError error_;
};

}  // namespace

bool LooksLikePronto(std::string_view text) {
  TextLines lines(text);
  std::string_view line;
  while (lines.Next(line)) {
    line = TrimBlanks(line);
    if (!Passed(line))
      return SplitLine(line).has_value();
  }
  return false;
}

RemoteFileRead ReadPronto(std::string_view text) {
  RemoteFileRead out;
  out.Remote.Format = RemoteFileFormat::kPronto;
  TextLines lines(text);
  std::string_view line;
  while (lines.Next(line)) {
    const std::uint32_t number = lines.Number();
    line = TrimBlanks(line);
    if (Passed(line))
      continue;
    std::optional<Split> split = SplitLine(line);
    if (!split) {
      out.Error = RemoteFileError{
          number, "\"" + std::string(line) + "\" is no \"NAME: CODE\" line of Pronto hex"};
      break;
    }
    LineReader reader(number, std::move(*split));
    std::optional<ImportedButton> button = reader.Read();
    if (!button) {
      out.Error = reader.Error();
      break;
    }
    out.Remote.Buttons.push_back(std::move(*button));
  }
  if (!out.Error && out.Remote.Buttons.empty())
    out.Error = RemoteFileError{0, "no Pronto code"};
  if (out.Error)
    out.Remote.Buttons.clear();
  return out;
}

}  // namespace velmora
