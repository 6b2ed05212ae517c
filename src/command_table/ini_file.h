#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "command_table/ini_name.h"

namespace velmora {

// Walks a file image line by line as the settings file is read, in time linear in its size,
// keeping nothing: `onSection(name)` for each line that opens a section, `onEntry(key, value)`
// for each "key=value" line after the first section. Every line is stripped of leading and
// trailing blanks (bytes up to and including the space); empty lines and lines beginning with
// ";" are skipped; "[" name "]" opens a section whose name is stripped; a key line splits at its
// first "=", both parts stripped. Lines before the first section and lines without "=" are
// ignored. Lines end at CR LF, LF or CR. The views point into `image`.
void ReadIniLines(std::string_view image,
                  const std::function<void(std::string_view name)>& onSection,
                  const std::function<void(std::string_view key, std::string_view value)>& onEntry);

// A name, key or value as written: a line break inside would split its line, so it becomes a
// blank.
std::string OneLine(std::string_view text);

// The settings file's text format, held in memory: sections in order, each with its
// "key=value" lines in order. Names and values are code page 932 bytes, kept as they are.
// Section names and keys are compared without regard to the letter case of ASCII letters;
// the second byte of a double-byte character is never case-folded.
class IniFile {
 public:
  static constexpr std::size_t kNoSection = static_cast<std::size_t>(-1);

  // Reads a whole file image as ReadIniLines walks it.
  //
  // A name that opens a section a second time (in any letter case) continues the first
  // section of that name; of two lines with one key in a section the first one counts.
  static IniFile Parse(std::string_view image);

  std::size_t SectionCount() const { return sections_.size(); }
  // Names in the order in which the sections were first read or written.
  const std::string& SectionName(std::size_t section) const { return sections_[section].name; }
  // The index of the section named `name`, or kNoSection.
  std::size_t FindSection(std::string_view name) const;

  // The value of `key` in a section, or nothing when the section or the key is absent.
  std::optional<std::string_view> Value(std::size_t section, std::string_view key) const;
  std::optional<std::string_view> Value(std::string_view section, std::string_view key) const;

  // The section named `name`, added after the others when it is new.
  std::size_t AddSection(std::string_view name);
  // Sets `key` in a section: a new key goes after the section's other keys, an existing one
  // keeps its place. A line break inside a name, key or value would split its line, so it is
  // written as a blank.
  void Write(std::size_t section, std::string_view key, std::string value);
  void Write(std::string_view section, std::string_view key, std::string value) {
    Write(AddSection(section), key, std::move(value));
  }

  // The file image: each section as "[name]", its key lines and one empty line, every line
  // ended by CR LF.
  std::string Image() const;

 private:
  using NameIndex = std::unordered_map<std::string, std::size_t, IniNameHash, IniNameEqual>;

  struct Entry {
    std::string key;
    std::string value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
    // Key -> entry, built only when the section grows large: a short section is searched
    // faster from its start, and a hand-edited section with very many keys stays linear.
    std::unique_ptr<NameIndex> index;
  };
  static constexpr std::size_t kIndexedSectionSize = 32;

  // The index of `key` among the section's entries, or the number of entries.
  static std::size_t FindEntry(const Section& section, std::string_view key);
  // Appends an entry whose key the section does not hold yet.
  static void AppendEntry(Section& section, std::string key, std::string value);

  std::vector<Section> sections_;
  NameIndex sectionIndex_;
};

}  // namespace velmora
