/*
 * Reads the library's settings from files of key=value lines. LoadSettings starts from the
 * defaults and applies the file beside the library, then the one named by the environment
 * variable, so a key in the second overrides the first. ApplySettingsFile skips a line it cannot
 * use and leaves the earlier value in place. ServiceBase joins the resulting host and port into an
 * https URL.
 */
#include "telemetry/Settings.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

#include "win32/RegularFile.h"
#include "winbase/WinBase.h"

namespace quelt {

namespace {

constexpr char kFileName[] = "QueltSDK.ini";
constexpr char kVariable[] = "QUELTSDK_SETTINGS";
// A settings file is a few lines; anything near this is none.
constexpr size_t kMaxFileBytes = 1 << 20;

std::string Trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string Lower(std::string text) {
    // The character goes through unsigned char because tolower is undefined for negative values
    // other than EOF.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    // The path /a/b gives /a, /b gives / and a bare b gives a dot.
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

// The folder this library was loaded from.
std::string LibraryFolder() {
    Dl_info info{};
    // dladdr names the file that holds a given address, here that of a function in this library.
    if (dladdr(reinterpret_cast<void*>(&LoadSettings), &info) == 0 || !info.dli_fname)
        return std::string();
    return FolderOf(info.dli_fname);
}

}  // namespace

std::string Settings::ServiceBase() const {
    // A colon marks an IPv6 address, which needs brackets so that its colons are not taken for the
    // port's: ::1 becomes [::1].
    bool ipv6 = telemetryHost.find(':') != std::string::npos;
    return "https://" + (ipv6 ? "[" + telemetryHost + "]" : telemetryHost) + ":" +
           std::to_string(telemetryPort);
}

bool ApplySettingsFile(const std::string& path, Settings& settings) {
    win32::files::RegularFileText file = win32::files::ReadRegularFile(path, kMaxFileBytes);
    if (!file) {
        // A missing file is normal and passes silently; other refusals are logged.
        if (file.refusal != win32::files::FileRefusal::Missing)
            OutputDebugStringA(("QueltSDK: settings file " + path + " " +
                                win32::files::DescribeRefusal(file.refusal, kMaxFileBytes) + "; not read\n")
                                   .c_str());
        return false;
    }
    std::istringstream in(file.bytes);
    std::string line;
    while (std::getline(in, line)) {
        line = Trimmed(line);
        if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '[')
            continue;
        // The first equals sign divides, so a value may hold more of them: a=b=c gives b=c.
        size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        std::string key = Lower(Trimmed(line.substr(0, equals)));
        std::string value = Trimmed(line.substr(equals + 1));
        // A value travels in a URL or a header: it never carries a line break.
        if (value.find_first_of("\r\n") != std::string::npos)
            continue;
        if (key == "telemetryhost") {
            // Brackets come off because ServiceBase adds its own.
            if (value.size() > 2 && value.front() == '[' && value.back() == ']')
                value = value.substr(1, value.size() - 2);
            // A host name or an address, nothing that could change the URL's shape.
            bool plain = std::all_of(value.begin(), value.end(), [](unsigned char c) {
                return std::isalnum(c) || c == '.' || c == '-' || c == ':';
            });
            if (plain)
                settings.telemetryHost = value;
        } else if (key == "telemetryport") {
            // The limit of five digits keeps stoul from overflowing; 70000 passes that test but
            // not the range, and the earlier port stays.
            if (!value.empty() && value.size() <= 5 &&
                value.find_first_not_of("0123456789") == std::string::npos && std::stoul(value) > 0 &&
                std::stoul(value) <= 65535)
                settings.telemetryPort = static_cast<unsigned>(std::stoul(value));
        } else if (key == "accesstoken") {
            settings.accessToken = value;
        } else if (key == "cafile") {
            // A relative name counts from the settings file's folder; an empty value clears the
            // earlier one.
            settings.caFile = value.empty() || value[0] == '/' ? value : FolderOf(path) + "/" + value;
        }
    }
    settings.sources.push_back(path);
    return true;
}

Settings LoadSettings() {
    Settings settings;
    std::string folder = LibraryFolder();
    if (!folder.empty())
        ApplySettingsFile(folder + "/" + kFileName, settings);
    if (const char* named = std::getenv(kVariable); named && *named)
        ApplySettingsFile(named, settings);
    return settings;
}

}  // namespace quelt
