#pragma once

#include <string>

namespace velmora {

// Where the desktop program that runs on the settings file at `settingsPath` listens for
// later starts: a socket in the user's runtime folder ($XDG_RUNTIME_DIR) named after the
// file's real path, so that every spelling of one file (relative, through links) meets the
// same program and two files never meet. Without a usable runtime folder (unset, relative,
// missing, not this user's own or open to others), a private folder /tmp/velmora-remote-UID
// (0700, this user's) stands in. Empty when neither can be had: the
// program then runs without hearing of later starts.
std::string InstanceSocketPath(const std::string& settingsPath);

// The same with `runtimeFolder` standing for $XDG_RUNTIME_DIR (empty: unset) and
// `sharedFolder` for /tmp.
std::string InstanceSocketPathIn(const std::string& settingsPath, const std::string& runtimeFolder,
                                 const std::string& sharedFolder);

}  // namespace velmora
