#pragma once
// The Linux facts behind the WMI classes, read fresh on every query. Thread-safe.

#include <optional>
#include <string>

namespace wbem {

// /sys/class/dmi/id/<name>, trimmed; nothing when unreadable or empty.
std::optional<std::string> ReadDmiFact(const std::string& name);

// One field of /etc/os-release (falling back to /usr/lib/os-release), unquoted.
std::optional<std::string> ReadOsReleaseField(const std::string& field);

}  // namespace wbem
