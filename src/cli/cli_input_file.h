#pragma once

#include <cstdint>
#include <string>

namespace velmora {

// The whole of a file a command reads (a recording, a remote's file), or of standard input for
// "-". Raises CliError naming it when it is missing, no regular file, unreadable, or larger
// than `maxSize` (then saying `tooLarge`: "larger than any recording of a remote (over 64
// MiB)").
std::string ReadInputFile(const std::string& name, std::uint64_t maxSize,
                          const std::string& tooLarge);

}  // namespace velmora
