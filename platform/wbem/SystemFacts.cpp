/*
 * Reads machine and distribution facts from small text files whose paths go through
 * winbase::SystemPath. An unreadable file and a missing field both come back as nullopt. So does a
 * DMI file holding only whitespace, while an os-release field may be an empty string.
 */
#include "wbem/SystemFacts.h"

#include <sstream>

#include "winbase/SystemFiles.h"

namespace wbem {

namespace {

std::string Trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// os-release values may be quoted with ' or " and use backslash escapes inside quotes.
std::string Unquoted(const std::string& value) {
    if (value.size() < 2 || (value.front() != '"' && value.front() != '\'') || value.back() != value.front())
        return value;
    std::string out;
    for (size_t i = 1; i + 1 < value.size(); ++i) {
        // Escapes count only in double quotes: "a\"b" gives a"b. The bound keeps a backslash
        // directly before the closing quote as text, since skipping it would append that quote.
        if (value[i] == '\\' && value.front() == '"' && i + 2 < value.size())
            ++i;
        out += value[i];
    }
    return out;
}

}  // namespace

std::optional<std::string> ReadDmiFact(const std::string& name) {
    std::optional<std::string> content = winbase::ReadFile(winbase::SystemPath("/sys/class/dmi/id/" + name));
    if (!content)
        return std::nullopt;
    std::string value = Trimmed(*content);
    if (value.empty())
        return std::nullopt;
    return value;
}

std::optional<std::string> ReadOsReleaseField(const std::string& field) {
    std::optional<std::string> content = winbase::ReadFile(winbase::SystemPath("/etc/os-release"));
    if (!content)
        content = winbase::ReadFile(winbase::SystemPath("/usr/lib/os-release"));
    if (!content)
        return std::nullopt;
    std::istringstream lines(*content);
    std::string line;
    while (std::getline(lines, line)) {
        line = Trimmed(line);
        // Including the = keeps VERSION from matching a VERSION_ID line. The first matching line
        // wins.
        if (line.compare(0, field.size() + 1, field + "=") == 0)
            return Unquoted(line.substr(field.size() + 1));
    }
    return std::nullopt;
}

}  // namespace wbem
