#pragma once
// Where the platform pieces read the Linux facts they stand on (/sys/class/dmi/id,
// /etc/os-release, /sys/class/net) and where per-user state lives. Thread-safe.

#include <optional>
#include <string>

namespace winbase {

// `absolutePath` under the system root: "/" in production, a fixture tree in tests
// (winbase/testing/SystemRoot.h).
std::string SystemPath(const std::string& absolutePath);

// The whole file, or nothing when it cannot be read.
std::optional<std::string> ReadFile(const std::string& path);

// The per-user data folder, as the client's folders have it: $HALVO_HOME/data when
// HALVO_HOME is set, else $XDG_DATA_HOME, else ~/.local/share. Created (0700) when missing.
std::string UserDataFolder();

}  // namespace winbase
