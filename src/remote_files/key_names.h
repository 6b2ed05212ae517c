#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "command_table/velmora_command.h"

namespace velmora {

// A kind of row that does what a button name means (key_names.txt says which, in its words).
struct KeyRowChoice {
  enum class ChoiceKind {
    kTunerButton,    // a tuner's button: kind 1, Command "cnt?bt=" + Number
    kStep,           // kind 5 by Code and Subscription
    kViewerMessage,  // kind 2 by Code and Subscription
    kHotKey,         // kind 7 whose HotKey is the virtual key Number without modifiers
    kTunerNumber,    // kind 0 whose tuner's name carries the number Number
    kChannelNumber,  // kind 3 whose channel's name carries the number Number
  };
  ChoiceKind Kind = ChoiceKind::kTunerButton;
  std::string Code;
  std::int32_t Subscription = 0;
  std::int32_t Number = 0;

  bool Fits(const TVelmoraCommands& row) const;
};

// One meaning of button names ("channel up"): the rows that do it, best first, and the names
// that stand for it as the file spells them.
struct KeyMeaning {
  // In English words; the program also knows a meaning by it.
  std::string Name;
  // The same in Japanese (UTF-8), for the program's Japanese front ends.
  std::string JapaneseName;
  std::vector<KeyRowChoice> Rows;
  std::vector<std::string> Names;
};

class KeyNameTable {
 public:
  // Reads the text of key_names.txt; a line it cannot read raises std::runtime_error naming
  // the line.
  static KeyNameTable Parse(std::string_view text);

  const std::vector<KeyMeaning>& Meanings() const { return meanings_; }
  // The meaning of a button's name, or null when the table does not know the name.
  const KeyMeaning* MeaningOf(std::string_view buttonName) const;

 private:
  std::vector<KeyMeaning> meanings_;
  std::unordered_map<std::string, std::size_t> byName_;
};

// The table built into the program (src/remote_files/key_names.txt).
const KeyNameTable& BuiltInKeyNames();

// A button's name as the table compares it: lower case, without a leading "key_" and without
// "_", blanks and dots.
std::string NormalKeyName(std::string_view name);

// Whether a code page 932 caption carries `number` as a number of its own (ASCII or full-width
// digits, not part of a longer number): "地デジ1" carries 1, "BS11" does not.
bool CaptionCarriesNumber(std::string_view cp932Caption, std::int32_t number);

}  // namespace velmora
