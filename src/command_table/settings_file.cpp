#include "command_table/settings_file.h"

#include <memory>
#include <vector>

#include "command_table/ini_file.h"
#include "command_table/settings_fields.h"

namespace velmora {
namespace {

// Reads every field of a layout from a section (kNoSection reads as absent): a missing key
// or an unreadable number gives the field's default.
template <class Record>
void ReadFields(const IniFile& file, std::size_t section, const SectionLayout<Record>& layout,
                const Record& defaults, Record& record) {
  for (const Field<Record>& field : layout.fields) {
    const auto stored = file.Value(section, field.key);
    bool read = false;
    if (stored) {
      read = field.type == FieldType::kPassword
                 ? ParseFieldValue(record, field, UnscramblePassword(*stored))
                 : ParseFieldValue(record, field, *stored);
    }
    if (!read)
      std::visit([&](auto member) { record.*member = defaults.*member; }, field.member);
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
  ReadFields(file, file.FindSection(kAppDataLayout.name), kAppDataLayout, AppSettings{},
             settings.app);
  ReadFields(file, file.FindSection(kPopupLayout.name), kPopupLayout, PopupSettings{},
             settings.popup);

  // Every section whose name does not begin with "@" is one command, the empty name included.
  const TVelmoraCommands defaults;
  std::vector<CommandPtr> records;
  for (std::size_t section = 0; section < file.SectionCount(); ++section) {
    if (file.SectionName(section).starts_with('@'))
      continue;
    auto record = std::make_shared<TVelmoraCommands>();
    ReadFields(file, section, kCommandLayout, defaults, *record);
    record->UpdateDerivedTexts();
    records.push_back(std::move(record));
  }
  auto access = table.Lock();
  for (CommandPtr& record : records)
    access.Append(std::move(record));
}

std::string SaveSettings(const Settings& settings, CommandTable& table) {
  IniFile file;
  WriteFields(file, file.AddSection(kAppDataLayout.name), kAppDataLayout, settings.app);
  WriteFields(file, file.AddSection(kPopupLayout.name), kPopupLayout, settings.popup);
  // Records with one identity key share a section; the later record's values remain.
  auto access = table.Lock();
  for (const CommandPtr& record : access.Records()) {
    WriteFields(file, file.AddSection(record->IdentityKey()), kCommandLayout, *record);
  }
  return file.Image();
}

}  // namespace velmora
