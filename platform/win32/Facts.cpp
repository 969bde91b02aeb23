#include "win32/internal/Facts.h"

#include <sys/utsname.h>

#include <cctype>
#include <fstream>
#include <mutex>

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
    std::ifstream in(Facts().osReleasePath);
    std::string line;
    while (std::getline(in, line)) {
        auto equals = line.find('=');
        if (equals != std::string::npos && line.compare(0, equals, key) == 0)
            return Unquote(line.substr(equals + 1));
    }
    return "";
}

std::string MachineIdGuid() {
    std::ifstream in(Facts().machineIdPath);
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

std::string KernelRelease() {
    utsname name{};
    return uname(&name) == 0 ? std::string(name.release) : std::string();
}

VersionFacts Version() {
    std::optional<VersionFacts> chosen = Facts().version;
    if (chosen)
        return *chosen;
    // The stand-in reports the newest Windows the client declares support for; the
    // architecture is the machine's own.
    VersionFacts facts;
    utsname name{};
    if (uname(&name) == 0) {
        std::string machine = name.machine;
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
