#pragma once

#include <cstddef>
#include <string>

namespace velmora {

// What is wrong with a remote's file, and where.
struct RemoteFileError {
  // 1-based; 0 when the whole file is at fault.
  std::size_t Line = 0;
  std::string Message;
  // "line 12: ..." or the message alone. The caller puts the file's name in front.
  std::string Text() const;
};

}  // namespace velmora
