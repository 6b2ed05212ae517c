#pragma once

#include <string>
#include <string_view>

namespace velmora {

// How the settings name the pictures of the main window: a picture in the executables' own
// folder by its bare file name, so that it moves with that folder; any other by its full
// path. Paths are the file system's bytes.

// The name to store for a chosen picture: its file name when the folder part of `chosenPath`
// equals `executableFolder` character for character, else the path as chosen.
std::string StoredPictureName(std::string_view chosenPath, std::string_view executableFolder);

// The path a stored name stands for: a name without a folder part lies in the executables'
// folder; any other is used as it is.
std::string ResolvePictureName(std::string_view storedName, std::string_view executableFolder);

}  // namespace velmora
