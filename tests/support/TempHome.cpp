/*
 * Creates a uniquely named folder and points HALVO_HOME at it, keeping the earlier value so that
 * the destructor can restore it before deleting the folder.
 */
#include "support/TempHome.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace testsupport {

std::string MakeTempFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    // mkdtemp overwrites the six X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary folder");
    return buffer.data();
}

TempHome::TempHome(const std::string& prefix) : path_(MakeTempFolder(prefix)) {
    if (const char* previous = std::getenv("HALVO_HOME")) {
        previous_ = previous;
        hadPrevious_ = true;
    }
    setenv("HALVO_HOME", path_.c_str(), 1);
}

TempHome::~TempHome() {
    // The flag tells a variable that was set but empty from one that was unset.
    if (hadPrevious_)
        setenv("HALVO_HOME", previous_.c_str(), 1);
    else
        unsetenv("HALVO_HOME");
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace testsupport
