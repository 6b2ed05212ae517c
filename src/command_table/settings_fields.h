#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "command_table/settings.h"
#include "command_table/velmora_command.h"

namespace velmora {

// How a value is written in the settings file.
enum class FieldType {
  kText,      // as is
  kPassword,  // text in the clear in memory, scrambled in the file (ScramblePassword)
  kInteger,   // signed decimal; read also as hexadecimal after "$" or "0x"
  kLowByte,   // an integer of which only the low 8 bits remain
  kBoolean,   // "1" or "0"; any integer other than 0 reads as true
  kReal,      // decimal, "." as the point, at most 15 significant digits, no trailing zeros
  kColour,    // the 32-bit colour value (0x00BBGGRR, or 0xFF0000nn for a system colour) as a
              // signed decimal integer
  kBytes,     // hexadecimal pairs, upper case when written
};

// One key of a section: its name in the file, its notation and the field of `Record` that
// holds it. The default is the value of that field in a default-constructed `Record`.
template <class Record>
struct Field {
  using Member = std::variant<std::string Record::*, std::int32_t Record::*, std::uint8_t Record::*,
                              bool Record::*, double Record::*, RemoteDataBlock Record::*>;
  std::string_view key;
  FieldType type;
  Member member;
};

template <class Record>
struct SectionLayout {
  std::string_view name;  // the section's name; empty for the command sections
  std::span<const Field<Record>> fields;
};

// No layout has more keys than this (the reader keeps one bit per key).
inline constexpr std::size_t kMaxSectionFields = 64;

// The one declaration of every key, in the order in which it is written.
extern const SectionLayout<AppSettings> kAppDataLayout;       // "@AppData"
extern const SectionLayout<PopupSettings> kPopupLayout;       // "@Popup"
extern const SectionLayout<TVelmoraCommands> kCommandLayout;  // every other section

// The value of a field as text: numbers and bytes in the file's notation, texts as they are
// and the password in the clear.
template <class Record>
std::string FieldValueText(const Record& record, const Field<Record>& field);

// Stores a value given as FieldValueText writes it. Returns false, leaving the field as it
// was, when a number cannot be read; texts and bytes are always taken (bytes up to the first
// pair that is not hexadecimal, the rest zero).
template <class Record>
bool ParseFieldValue(Record& record, const Field<Record>& field, std::string_view text);

// A key of "@AppData" or "@Popup", for reading and changing one setting by its key.
struct SettingRef {
  std::string_view section;
  std::variant<const Field<AppSettings>*, const Field<PopupSettings>*> field;

  std::string_view Key() const;  // as the file spells it
  FieldType Type() const;
  std::string ValueText(const Settings& settings) const;
  bool ParseValue(Settings& settings, std::string_view text) const;
};

// The setting whose key is `key` in any letter case, or nothing.
std::optional<SettingRef> FindSetting(std::string_view key);
// Every setting, "@AppData" first, in the order of the file.
std::vector<SettingRef> AllSettings();

}  // namespace velmora
