/*
 * Reads, edits and writes the settings text format in memory. ReadIniLines cuts an image into
 * sections and entries, and Parse stores them with the same AddSection, FindEntry and AppendEntry
 * that Write uses later. Lookups rest on IniNameHash and IniNameEqual, which must agree on which
 * names are equal. The indexes hold positions, which stay valid because sections and entries are
 * only appended. Image produces the text again from what was stored, so comment lines and ignored
 * lines do not survive a round trip.
 */
#include "command_table/ini_file.h"

namespace velmora {
namespace {

// Lead bytes of a double-byte character in code page 932.
bool IsLeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

unsigned char FoldAscii(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

// Works byte by byte, which cannot split a double-byte character: trail bytes in code page 932
// start at 0x40, above the space.
std::string_view Strip(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlank(text[begin]))
    ++begin;
  while (end > begin && IsBlank(text[end - 1]))
    --end;
  return text.substr(begin, end - begin);
}

}  // namespace

std::string OneLine(std::string_view text) {
  std::string line(text);
  // Each byte is replaced on its own, so a CR LF becomes two blanks and the length stays the same.
  for (char& c : line) {
    if (c == '\r' || c == '\n')
      c = ' ';
  }
  return line;
}

std::size_t IniNameHash::operator()(std::string_view name) const {
  // FNV-1a over the case-folded bytes.
  std::size_t hash = 14695981039346656037ULL;
  for (std::size_t i = 0; i < name.size(); ++i) {
    auto c = static_cast<unsigned char>(name[i]);
    // A trail byte can have the value of a letter such as 0x41, so it is hashed unfolded together
    // with its lead byte. Folding it would not match IniNameEqual, which tells 0x83 0x41 from 0x83
    // 0x61. A lead byte at the very end has no partner and takes the other branch, where folding
    // leaves it unchanged.
    if (IsLeadByte(c) && i + 1 < name.size()) {
      hash = (hash ^ c) * 1099511628211ULL;
      c = static_cast<unsigned char>(name[++i]);
    } else {
      c = FoldAscii(c);
    }
    hash = (hash ^ c) * 1099511628211ULL;
  }
  return hash;
}

bool IniNameEqual::operator()(std::string_view a, std::string_view b) const {
  // Folding replaces one byte by one byte, so names of different length are never equal; this also
  // lets the loop index `b` by the length of `a`.
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[i]);
    if (IsLeadByte(ca) && i + 1 < a.size()) {
      // A lead byte is no letter, so both must hold it, and the trail bytes compare exactly.
      if (ca != cb || a[i + 1] != b[i + 1])
        return false;
      // Skips the trail byte just compared, so that it is not taken for a letter or a lead byte of
      // its own.
      ++i;
    } else if (FoldAscii(ca) != FoldAscii(cb)) {
      return false;
    }
  }
  return true;
}

void ReadIniLines(
    std::string_view image, const std::function<void(std::string_view name)>& onSection,
    const std::function<void(std::string_view key, std::string_view value)>& onEntry) {
  bool inSection = false;
  std::size_t pos = 0;
  while (pos < image.size()) {
    std::size_t end = pos;
    while (end < image.size() && image[end] != '\r' && image[end] != '\n')
      ++end;
    const std::string_view line = Strip(image.substr(pos, end - pos));
    // CR LF counts as one line end: in "a\r\nb" the first line ends at 1 and the next starts at 3.
    // When the image ends without a line break, `pos` becomes one more than its size, which ends
    // the loop.
    pos = end + (end + 1 < image.size() && image[end] == '\r' && image[end + 1] == '\n' ? 2 : 1);

    if (line.empty() || line.front() == ';')
      continue;
    // Tested before the search for "=", so "[a=b]" opens a section named "a=b" and is not an
    // entry.
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      inSection = true;
      onSection(Strip(line.substr(1, line.size() - 2)));
      continue;
    }
    // Only the first "=" splits, so "a=b=c" has the key "a" and the value "b=c".
    const std::size_t equals = line.find('=');
    if (inSection && equals != std::string_view::npos)
      onEntry(Strip(line.substr(0, equals)), Strip(line.substr(equals + 1)));
  }
}

IniFile IniFile::Parse(std::string_view image) {
  IniFile file;
  // ReadIniLines reports no entry before the first section, so this is a real index by the time
  // the entry callback uses it.
  std::size_t section = kNoSection;
  ReadIniLines(
      image, [&](std::string_view name) { section = file.AddSection(name); },
      [&](std::string_view key, std::string_view value) {
        // Of two lines with one key, the first counts.
        Section& current = file.sections_[section];
        if (FindEntry(current, key) == current.entries.size())
          AppendEntry(current, std::string(key), std::string(value));
      });
  return file;
}

std::size_t IniFile::FindSection(std::string_view name) const {
  const auto found = sectionIndex_.find(name);
  return found == sectionIndex_.end() ? kNoSection : found->second;
}

std::optional<std::string_view> IniFile::Value(std::size_t section, std::string_view key) const {
  // kNoSection is the largest std::size_t, so this one test also covers the result of a failed
  // FindSection, on which the overload by name relies.
  if (section >= sections_.size())
    return std::nullopt;
  const Section& found = sections_[section];
  const std::size_t entry = FindEntry(found, key);
  if (entry == found.entries.size())
    return std::nullopt;
  return std::string_view(found.entries[entry].value);
}

std::optional<std::string_view> IniFile::Value(std::string_view section,
                                               std::string_view key) const {
  return Value(FindSection(section), key);
}

std::size_t IniFile::AddSection(std::string_view name) {
  // The name is looked up in the form in which it is stored; otherwise a name with a line break
  // would be added again on each call.
  std::string line = OneLine(name);
  const auto found = sectionIndex_.find(line);
  if (found != sectionIndex_.end())
    return found->second;
  sections_.push_back(Section{std::move(line), {}, nullptr});
  // `line` has been moved from by now, so the index copies its key from the stored section.
  sectionIndex_.emplace(sections_.back().name, sections_.size() - 1);
  return sections_.size() - 1;
}

// The index and the scan use the same equality and report a miss with the same value, so callers
// need not know which one ran.
std::size_t IniFile::FindEntry(const Section& section, std::string_view key) {
  if (section.index) {
    const auto found = section.index->find(key);
    return found == section.index->end() ? section.entries.size() : found->second;
  }
  for (std::size_t i = 0; i < section.entries.size(); ++i) {
    if (IniNameEqual{}(section.entries[i].key, key))
      return i;
  }
  return section.entries.size();
}

void IniFile::AppendEntry(Section& section, std::string key, std::string value) {
  section.entries.push_back(Entry{std::move(key), std::move(value)});
  // An existing index has to learn of each new entry, since FindEntry no longer scans once there
  // is one. The 33rd entry is the first to exceed kIndexedSectionSize and builds the index over
  // all entries so far, itself included.
  if (section.index) {
    section.index->emplace(section.entries.back().key, section.entries.size() - 1);
  } else if (section.entries.size() > kIndexedSectionSize) {
    section.index = std::make_unique<NameIndex>();
    for (std::size_t i = 0; i < section.entries.size(); ++i) {
      section.index->emplace(section.entries[i].key, i);
    }
  }
}

// `section` must be a valid index, such as AddSection returns; unlike Value, this does not accept
// kNoSection.
void IniFile::Write(std::size_t section, std::string_view key, std::string value) {
  Section& target = sections_[section];
  std::string line = OneLine(key);
  const std::size_t entry = FindEntry(target, line);
  if (entry < target.entries.size()) {
    // Only the value changes: the key keeps the letter case in which it was first stored, and its
    // position in the index still holds.
    target.entries[entry].value = OneLine(value);
  } else {
    AppendEntry(target, std::move(line), OneLine(value));
  }
}

std::string IniFile::Image() const {
  std::size_t size = 0;
  for (const Section& section : sections_) {
    // The 6 bytes are "[", "]", CR LF and the CR LF of the empty line; the 3 bytes per entry below
    // are "=" and CR LF. The sum only reserves memory, but it should follow the format written
    // below.
    size += section.name.size() + 6;
    for (const Entry& entry : section.entries)
      size += entry.key.size() + entry.value.size() + 3;
  }
  std::string image;
  image.reserve(size);
  for (const Section& section : sections_) {
    image += '[';
    image += section.name;
    image += "]\r\n";
    for (const Entry& entry : section.entries) {
      image += entry.key;
      image += '=';
      image += entry.value;
      image += "\r\n";
    }
    image += "\r\n";
  }
  return image;
}

}  // namespace velmora
