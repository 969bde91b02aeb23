/*
 * Maps system paths below a changeable prefix, reads whole files and picks the per-user data
 * folder. The prefix is shared state read under its mutex; the data folder is worked out from the
 * environment again on each call, so a changed variable takes effect at once.
 */
#include "winbase/SystemFiles.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>

#include "winbase/SystemRootState.h"

namespace winbase {

namespace {

// An unset variable and an empty one look the same to callers, so both fall through to the next
// choice.
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string WithoutTrailingSlash(std::string path) {
    // Keeps a lone "/", which would otherwise turn into an empty path.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

void MakeTree(const std::string& path) {
    // Starts after the leading slash and creates parents first: "/a/b" makes "/a", then "/a/b".
    // Existing folders keep their mode.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string partial = path.substr(0, slash);
        if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            return;
        if (slash == std::string::npos)
            return;
    }
}

}  // namespace

namespace {
SystemRootState g_systemRoot;  // built when the library loads
}

SystemRootState& SystemRoot() {
    return g_systemRoot;
}

std::string SystemPath(const std::string& absolutePath) {
    SystemRootState& root = SystemRoot();
    std::lock_guard<std::mutex> lock(root.mutex);
    // Plain joining, so `absolutePath` must bring its own leading slash.
    return root.prefix + absolutePath;
}

// An empty file gives an empty string; nullopt means it could not be read.
std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return content;
}

std::string UserDataFolder() {
    std::string path;
    std::string home = WithoutTrailingSlash(Env("HALVO_HOME"));
    if (!home.empty()) {
        path = home + "/data";
    } else {
        path = WithoutTrailingSlash(Env("XDG_DATA_HOME"));
        if (path.empty()) {
            std::string user = Env("HOME");
            if (user.empty()) {
                const passwd* entry = getpwuid(getuid());
                user = entry ? entry->pw_dir : "/tmp";
            }
            path = WithoutTrailingSlash(user) + "/.local/share";
        }
    }
    // Failure is not reported: the path is returned even if the folder could not be made.
    MakeTree(path);
    return path;
}

}  // namespace winbase
