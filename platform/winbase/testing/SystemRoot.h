#pragma once
// Test control: points the platform pieces' Linux facts (DMI, os-release, /sys/class/net)
// at a fixture tree. "/" restores the real system.

#include <string>

namespace winbase::testing {

void SetSystemRoot(const std::string& root);

}  // namespace winbase::testing
