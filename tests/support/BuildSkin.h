#pragma once
// The build's skin archive for tests of windows: Skin.zip as the build zipped it, and the
// password it was zipped with. For test programs set up with halvo_test_skin
// (cmake/Halvo.cmake), which tells them where both lie.

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>

namespace testsupport {

inline std::wstring BuildSkinPassword() {
    std::ifstream in(SKIN_PASSWORD_FILE);
    std::stringstream text;
    text << in.rdbuf();
    std::string password = text.str();
    while (!password.empty() && std::isspace(static_cast<unsigned char>(password.back())))
        password.pop_back();
    return std::wstring(password.begin(), password.end());
}

// The archive's absolute path.
inline std::wstring BuildSkinArchive() {
    const std::string path = std::string(SKIN_ARCHIVE_DIR) + "/Skin.zip";
    return std::wstring(path.begin(), path.end());
}

}  // namespace testsupport
