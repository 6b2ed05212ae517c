#include "command_table/settings_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "command_table/ini_file.h"
#include "command_table/ini_name.h"
#include "command_table/settings_fields.h"

namespace velmora {
namespace {

// A section as it is being read: which layout it fills and which of its keys were read
// already (of two lines with one key, the first counts; a section named twice continues).
struct SectionState {
  enum class Kind { kAppData, kPopup, kIgnored, kCommand } kind = Kind::kIgnored;
  std::size_t record = 0;      // for kCommand: the index among the records read
  std::uint64_t keysRead = 0;  // bit i: the layout's field i
};

// The index of `key` among a layout's fields, or the number of fields.
template <class Record>
std::size_t FieldIndex(const SectionLayout<Record>& layout, std::string_view key) {
  for (std::size_t i = 0; i < layout.fields.size(); ++i) {
    if (IniNameEqual{}(layout.fields[i].key, key))
      return i;
  }
  return layout.fields.size();
}

// Reads one key line into a record holding its defaults: an unreadable number leaves the default
// in place, and the key still counts as read.
template <class Record>
void ReadField(const SectionLayout<Record>& layout, SectionState& state, Record& record,
               std::string_view key, std::string_view value) {
  const std::size_t index = FieldIndex(layout, key);
  if (index == layout.fields.size() || (state.keysRead >> index & 1U) != 0)
    return;
  state.keysRead |= std::uint64_t{1} << index;
  const Field<Record>& field = layout.fields[index];
  if (field.type == FieldType::kPassword) {
    ParseFieldValue(record, field, UnscramblePassword(value));
  } else {
    ParseFieldValue(record, field, value);
  }
}

bool IsBlankByte(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

// Why the image cannot be a settings file, or nothing when it may be one. Each text format an
// editor may save in instead is recognised by its byte-order mark; binary data by its NUL
// bytes, which a code page 932 text never holds.
const char* FormatFault(std::string_view image) {
  if (image.starts_with(std::string_view("\xFF\xFE\0\0", 4)) ||
      image.starts_with(std::string_view("\0\0\xFE\xFF", 4))) {
    return "it starts with a UTF-32 byte-order mark";
  }
  if (image.starts_with("\xFF\xFE") || image.starts_with("\xFE\xFF"))
    return "it starts with a UTF-16 byte-order mark";
  if (image.find('\0') != std::string_view::npos)
    return "it holds NUL bytes (binary data)";
  return nullptr;
}

// Serialises sections and keys as the file has them, every line ended by CR LF.
class ImageWriter {
 public:
  explicit ImageWriter(const std::function<void(std::string_view)>& sink) : sink_(sink) {}

  void Section(std::string_view name) {
    sink_("[");
    Text(name);
    sink_("]\r\n");
  }
  void Key(std::string_view key, std::string_view value) {
    Text(key);
    sink_("=");
    Text(value);
    sink_("\r\n");
  }
  void EndSection() { sink_("\r\n"); }

  template <class Record>
  void Fields(const SectionLayout<Record>& layout, const Record& record) {
    for (const Field<Record>& field : layout.fields) {
      const std::string text = FieldValueText(record, field);
      Key(field.key, field.type == FieldType::kPassword ? ScramblePassword(text) : text);
    }
    EndSection();
  }

 private:
  // A line break inside a text would split its line; a long value is not copied otherwise.
  void Text(std::string_view text) {
    // Two passes of memchr; find_first_of would test the two bytes at every position.
    if (text.find('\r') == std::string_view::npos && text.find('\n') == std::string_view::npos) {
      sink_(text);
    } else {
      sink_(OneLine(text));
    }
  }

  const std::function<void(std::string_view)>& sink_;
};

}  // namespace

void LoadSettings(std::string_view fileImage, Settings& settings, CommandTable& table) {
  if (const char* fault = FormatFault(fileImage))
    throw NotSettingsFileError(fault);

  Settings read;
  std::vector<CommandPtr> records;
  // Keyed by views into the image, which outlives the reading.
  std::unordered_map<std::string_view, SectionState, IniNameHash, IniNameEqual> sections;
  // Lines that begin with "[" bound the number of sections: the map need not grow step by step.
  std::size_t sectionLines = 1;
  for (std::size_t at = fileImage.find("\n["); at != std::string_view::npos;
       at = fileImage.find("\n[", at + 2)) {
    ++sectionLines;
  }
  sections.reserve(sectionLines);
  SectionState* current = nullptr;
  ReadIniLines(
      fileImage,
      [&](std::string_view name) {
        const auto [found, added] = sections.try_emplace(name);
        current = &found->second;
        if (!added)
          return;
        if (IniNameEqual{}(name, kAppDataLayout.name)) {
          current->kind = SectionState::Kind::kAppData;
        } else if (IniNameEqual{}(name, kPopupLayout.name)) {
          current->kind = SectionState::Kind::kPopup;
          read.HasPopupSection = true;
        } else if (!name.starts_with('@')) {
          // Every section whose name does not begin with "@" is one command, the empty name
          // included.
          current->kind = SectionState::Kind::kCommand;
          current->record = records.size();
          records.push_back(std::make_shared<TVelmoraCommands>());
        }
      },
      [&](std::string_view key, std::string_view value) {
        switch (current->kind) {
          case SectionState::Kind::kAppData:
            ReadField(kAppDataLayout, *current, read.App, key, value);
            break;
          case SectionState::Kind::kPopup:
            ReadField(kPopupLayout, *current, read.Popup, key, value);
            break;
          case SectionState::Kind::kCommand:
            ReadField(kCommandLayout, *current, *records[current->record], key, value);
            break;
          case SectionState::Kind::kIgnored:
            break;
        }
      });
  if (sections.empty() && !std::all_of(fileImage.begin(), fileImage.end(), IsBlankByte))
    throw NotSettingsFileError("not one section of a settings file could be found in it");
  sections = {};

  for (const CommandPtr& record : records)
    record->UpdateDerivedTexts();
  settings = std::move(read);
  auto access = table.Lock();
  for (CommandPtr& record : records)
    access.Append(std::move(record));
}

void SaveSettings(const Settings& settings, const CommandTable& table,
                  const std::function<void(std::string_view piece)>& sink) {
  ImageWriter writer(sink);
  writer.Section(kAppDataLayout.name);
  writer.Fields(kAppDataLayout, settings.App);
  writer.Section(kPopupLayout.name);
  writer.Fields(kPopupLayout, settings.Popup);

  const auto access = table.Read();
  const std::vector<CommandPtr>& records = access.Records();
  // Every key is a digest of 32 hexadecimal digits. Of the records that share one, the first
  // gives the section's place and the last its values.
  std::vector<std::array<char, 32>> keys(records.size());
  struct Sharers {
    std::size_t first;
    std::size_t last;
  };
  std::unordered_map<std::string_view, Sharers> sharers;
  sharers.reserve(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::string key = records[i]->IdentityKey();
    std::copy_n(key.begin(), std::min(key.size(), keys[i].size()), keys[i].begin());
    const auto [found, added] =
        sharers.try_emplace(std::string_view(keys[i].data(), keys[i].size()), Sharers{i, i});
    found->second.last = i;
  }
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::string_view key(keys[i].data(), keys[i].size());
    const Sharers& shared = sharers.find(key)->second;
    if (shared.first != i)
      continue;
    writer.Section(key);
    writer.Fields(kCommandLayout, *records[shared.last]);
  }
}

std::string SaveSettings(const Settings& settings, const CommandTable& table) {
  // About what a record with a learned signal takes, so that the text grows only rarely.
  constexpr std::size_t kBytesPerRecord = 720;
  std::string image;
  image.reserve(2048 + table.Count() * kBytesPerRecord);
  SaveSettings(settings, table, [&](std::string_view piece) { image.append(piece); });
  return image;
}

}  // namespace velmora
