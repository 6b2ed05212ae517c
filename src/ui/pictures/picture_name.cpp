#include "ui/pictures/picture_name.h"

namespace velmora {

std::string StoredPictureName(std::string_view chosenPath, std::string_view executableFolder) {
  const auto slash = chosenPath.rfind('/');
  if (slash == std::string_view::npos)
    return std::string(chosenPath);
  const std::string_view folder =
      slash == 0 ? chosenPath.substr(0, 1) : chosenPath.substr(0, slash);
  if (folder == executableFolder)
    return std::string(chosenPath.substr(slash + 1));
  return std::string(chosenPath);
}

std::string ResolvePictureName(std::string_view storedName, std::string_view executableFolder) {
  if (storedName.find('/') != std::string_view::npos)
    return std::string(storedName);
  std::string path(executableFolder);
  if (path.empty() || path.back() != '/')
    path += '/';
  path += storedName;
  return path;
}

}  // namespace velmora
