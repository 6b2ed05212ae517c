#include "command_table/settings_file.h"

#include <memory>
#include <vector>

#include "command_table/ini_file.h"
#include "command_table/settings_fields.h"

namespace velmora {
namespace {

// Reads every field of a layout from a section (kNoSection reads as absent) into a record that
// holds the defaults: a missing key or an unreadable number leaves the default in place.
template <class Record>
void ReadFields(const IniFile& file, std::size_t section, const SectionLayout<Record>& layout,
                Record& record) {
  for (const Field<Record>& field : layout.fields) {
    const auto stored = file.Value(section, field.key);
    if (!stored)
      continue;
    if (field.type == FieldType::kPassword) {
      ParseFieldValue(record, field, UnscramblePassword(*stored));
    } else {
      ParseFieldValue(record, field, *stored);
    }
  }
}

template <class Record>
void WriteFields(IniFile& file, std::size_t section, const SectionLayout<Record>& layout,
                 const Record& record) {
  for (const Field<Record>& field : layout.fields) {
    const std::string text = FieldValueText(record, field);
    file.Write(section, field.key,
               field.type == FieldType::kPassword ? ScramblePassword(text) : text);
  }
}

}  // namespace

void LoadSettings(std::string_view fileImage, Settings& settings, CommandTable& table) {
  const IniFile file = IniFile::Parse(fileImage);
  settings = Settings{};
  ReadFields(file, file.FindSection(kAppDataLayout.name), kAppDataLayout, settings.app);
  ReadFields(file, file.FindSection(kPopupLayout.name), kPopupLayout, settings.popup);

  // Every section whose name does not begin with "@" is one command, the empty name included.
  std::vector<CommandPtr> records;
  for (std::size_t section = 0; section < file.SectionCount(); ++section) {
    if (file.SectionName(section).starts_with('@'))
      continue;
    auto record = std::make_shared<TVelmoraCommands>();
    ReadFields(file, section, kCommandLayout, *record);
    record->UpdateDerivedTexts();
    records.push_back(std::move(record));
  }
  auto access = table.Lock();
  for (CommandPtr& record : records)
    access.Append(std::move(record));
}

std::string SaveSettings(const Settings& settings, const CommandTable& table) {
  IniFile file;
  WriteFields(file, file.AddSection(kAppDataLayout.name), kAppDataLayout, settings.app);
  WriteFields(file, file.AddSection(kPopupLayout.name), kPopupLayout, settings.popup);
  // Records with one identity key share a section; the later record's values remain.
  const auto access = table.Read();
  for (const CommandPtr& record : access.Records()) {
    WriteFields(file, file.AddSection(record->IdentityKey()), kCommandLayout, *record);
  }
  return file.Image();
}

}  // namespace velmora
