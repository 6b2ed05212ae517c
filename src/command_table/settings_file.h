#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "command_table/command_table.h"
#include "command_table/settings.h"

namespace velmora {

// The bytes are no settings file of this program: an editor saved it as UTF-16 or UTF-32, it
// holds binary data, or not one section of the format could be found in it. Loading it would
// give the defaults and an empty table, and the next save would destroy what it holds, so it is
// refused. The message says why (ASCII text).
class NotSettingsFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads a settings file image (code page 932, CR LF) into `settings` and appends its command
// records to `table`, which must be empty. Anything that cannot be read gives its default. An
// image that is no settings file raises NotSettingsFileError and changes neither; an empty one
// gives the defaults. Time and memory grow linearly with the image; nothing but the records is
// kept.
void LoadSettings(std::string_view fileImage, Settings& settings, CommandTable& table);

// The file image of `settings` and every record of `table`, in the program's format, handed to
// `sink` piece by piece in order (the table lock is held meanwhile). Records with one identity
// key write one section, at the place of the first, with the values of the last.
void SaveSettings(const Settings& settings, const CommandTable& table,
                  const std::function<void(std::string_view piece)>& sink);
// The same image as one text.
std::string SaveSettings(const Settings& settings, const CommandTable& table);

// The two directions of the stored password's encoding. A stored value that is not valid
// Base64 reads as an empty password.
std::string ScramblePassword(std::string_view password);
std::string UnscramblePassword(std::string_view stored);

}  // namespace velmora
