// Any bytes load as settings or are refused as no settings file; what a load gives, a save
// writes and the next load reads back unchanged, so a second save writes the same image as the
// first.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "command_table/command_table.h"
#include "command_table/ini_file.h"
#include "command_table/settings_file.h"

namespace {

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "settings fuzz: %s\n", what);
    std::abort();
  }
}

std::string LoadAndSave(std::string_view image, std::size_t& records) {
  velmora::Settings settings;
  velmora::CommandTable table;
  velmora::LoadSettings(image, settings, table);
  records = table.Count();
  return velmora::SaveSettings(settings, table);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  // The text format alone: a parsed image written out reads back as the same image.
  const std::string iniImage = velmora::IniFile::Parse(input).Image();
  Require(velmora::IniFile::Parse(iniImage).Image() == iniImage, "ini image not stable");

  std::size_t firstRecords = 0;
  std::size_t secondRecords = 0;
  std::string first;
  try {
    first = LoadAndSave(input, firstRecords);
  } catch (const velmora::NotSettingsFileError&) {
    return 0;  // refused as a whole; nothing to save
  }
  const std::string second = LoadAndSave(first, secondRecords);
  Require(first == second, "second save differs from the first");
  Require(secondRecords <= firstRecords, "a save made more records");
  return 0;
}
