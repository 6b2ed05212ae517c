/*
 * Reads a whole file or standard input into memory, up to a size the caller sets. ReadInputFile
 * picks the source and turns a file that cannot be used into an error, then ReadAll collects the
 * bytes from the descriptor. Failures leave as CliError beginning with the input's name, so a
 * returned string is the complete input.
 */
#include "cli/cli_input_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/cli_context.h"
#include "platform/files/regular_file.h"

namespace velmora {
namespace {

// The descriptor stays open; closing it is not this function's job.
std::string ReadAll(int fd, const std::string& name, std::uint64_t maxSize,
                    const std::string& tooLarge) {
  std::string bytes;
  char chunk[65536];
  for (;;) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    // A signal interrupted the read before any byte came, so it is tried again rather than
    // reported.
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      throw CliError(name + ": " + std::strerror(errno));
    // End of input is the one normal way out; empty input gives an empty string.
    if (got == 0)
      return bytes;
    bytes.append(chunk, static_cast<std::size_t>(got));
    // Exactly maxSize bytes pass and one more is refused. The count is kept here because a pipe
    // has no size to ask for beforehand and a file can grow while it is read.
    if (bytes.size() > maxSize)
      throw CliError(name + ": " + tooLarge);
  }
}

}  // namespace

std::string ReadInputFile(const std::string& name, std::uint64_t maxSize,
                          const std::string& tooLarge) {
  // A file really called "-" can still be read as "./-".
  if (name == "-")
    return ReadAll(STDIN_FILENO, "standard input", maxSize, tooLarge);
  // `file` supplies the descriptor and has to stay in scope until ReadAll returns.
  const RegularFile file(name, maxSize);
  switch (file.State()) {
    case RegularFile::Status::kOpen:
      break;
    case RegularFile::Status::kMissing:
      throw CliError(name + ": no such file");
    case RegularFile::Status::kNotRegular:
      throw CliError(name + ": not a regular file");
    case RegularFile::Status::kTooLarge:
      throw CliError(name + ": " + tooLarge);
    case RegularFile::Status::kFailed:
      throw CliError(name + ": " + std::strerror(file.Error()));
  }
  return ReadAll(file.Fd(), name, maxSize, tooLarge);
}

}  // namespace velmora
