#include "win32/internal/Facts.h"

#include <sys/stat.h>
#include <sys/utsname.h>

#include <cctype>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace win32::internal {

namespace {

std::mutex& FactsLock() {
    static std::mutex lock;
    return lock;
}

FactSources& Sources() {
    static FactSources sources;
    return sources;
}

// os-release values may be quoted with single or double quotes; backslash escapes
// inside double quotes are taken literally after the backslash.
std::string Unquote(const std::string& value) {
    if (value.size() < 2 || (value.front() != '"' && value.front() != '\'') || value.back() != value.front())
        return value;
    std::string out;
    for (size_t i = 1; i + 1 < value.size(); ++i) {
        if (value.front() == '"' && value[i] == '\\' && i + 2 < value.size())
            ++i;
        out += value[i];
    }
    return out;
}

// The text of a small fact file (os-release, machine-id), read again only when the file
// changed: the registry adds these facts to every look-up under the machine's root.
std::string FactFileText(const std::string& path) {
    struct Cached {
        dev_t device;
        ino_t inode;
        off_t size;
        timespec modified;
        std::string text;
    };
    static std::mutex lock;
    static std::map<std::string, Cached> cache;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return "";
    {
        std::lock_guard<std::mutex> guard(lock);
        auto found = cache.find(path);
        if (found != cache.end() && found->second.device == info.st_dev && found->second.inode == info.st_ino &&
            found->second.size == info.st_size && found->second.modified.tv_sec == info.st_mtim.tv_sec &&
            found->second.modified.tv_nsec == info.st_mtim.tv_nsec)
            return found->second.text;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::lock_guard<std::mutex> guard(lock);
    cache[path] = Cached{info.st_dev, info.st_ino, info.st_size, info.st_mtim, text.str()};
    return cache[path].text;
}

}  // namespace

FactSources Facts() {
    std::lock_guard<std::mutex> guard(FactsLock());
    return Sources();
}

void ChangeFacts(const std::function<void(FactSources&)>& change) {
    std::lock_guard<std::mutex> guard(FactsLock());
    change(Sources());
}

std::string OsReleaseValue(const std::string& key) {
    std::istringstream in(FactFileText(Facts().osReleasePath));
    std::string line;
    while (std::getline(in, line)) {
        auto equals = line.find('=');
        if (equals != std::string::npos && line.compare(0, equals, key) == 0)
            return Unquote(line.substr(equals + 1));
    }
    return "";
}

std::string MachineIdGuid() {
    std::istringstream in(FactFileText(Facts().machineIdPath));
    std::string id;
    std::getline(in, id);
    if (id.size() != 32)
        return "";
    std::string guid;
    for (size_t i = 0; i < id.size(); ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(id[i])))
            return "";
        if (i == 8 || i == 12 || i == 16 || i == 20)
            guid += '-';
        guid += static_cast<char>(std::tolower(static_cast<unsigned char>(id[i])));
    }
    return guid;
}

// The kernel's names do not change while a process runs: read them once.
static const utsname& KernelNames() {
    static const utsname names = [] {
        utsname read{};
        if (::uname(&read) != 0)
            read = utsname{};
        return read;
    }();
    return names;
}

std::string KernelRelease() {
    return KernelNames().release;
}

VersionFacts Version() {
    std::optional<VersionFacts> chosen = Facts().version;
    if (chosen)
        return *chosen;
    // The stand-in reports the newest Windows the client declares support for; the
    // architecture is the machine's own.
    VersionFacts facts;
    if (const char* reported = KernelNames().machine; *reported) {
        std::string machine = reported;
        if (machine == "x86_64")
            facts.architecture = 9;
        else if (machine == "aarch64")
            facts.architecture = 12;
        else if (machine == "ia64")
            facts.architecture = 6;
        else
            facts.architecture = 0;
    }
    return facts;
}

}  // namespace win32::internal
