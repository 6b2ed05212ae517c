#pragma once

#include <string>

#include "remote_files/remote_file.h"

namespace velmora {

// A remote's file read as `import` and `learn --import` take it. Raises CliError naming the
// file (and the line: "FILE: line N: ...") when it cannot be read or is none of the formats.
ImportedRemote ReadRemoteFileAt(const std::string& path);

// The button of `remote` named `name`; raises CliError naming the file and the buttons it has
// when none is so named.
const ImportedButton& ButtonNamed(const ImportedRemote& remote, const std::string& path,
                                  const std::string& name);

}  // namespace velmora
