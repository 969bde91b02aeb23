#include "core/Settings.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

#include "core/HiddenDefaults.h"
#include "core/Log.h"
#include "core/Text.h"
#include "win32/Folders.h"
#include "win32/RegularFile.h"

namespace settings {

namespace {

using Values = std::map<std::string, std::string, std::less<>>;

// Never destroyed: detached threads still read settings while the process exits. The values
// are guarded by the mutex and replaced whole on reload.
std::mutex& g_mutex = *new std::mutex;
std::shared_ptr<const Values>& g_values = *new std::shared_ptr<const Values>;

// A settings file is a few hundred bytes; anything near this is no settings file.
constexpr size_t kMaxFileBytes = 1 << 20;

std::string TrimBlanks(std::string_view text) {
    size_t start = text.find_first_not_of(" \t\r\n\f\v");
    if (start == std::string_view::npos)
        return std::string();
    return std::string(text.substr(start, text.find_last_not_of(" \t\r\n\f\v") - start + 1));
}

bool SameKey(std::string_view a, std::string_view b) {
    auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

const Definition* FindDefinition(std::string_view key) {
    for (const auto& definition : kDefinitions)
        if (SameKey(definition.key, key))
            return &definition;
    return nullptr;
}

enum class FileState { Missing, Malformed, Read };

// Reads the file's values, by the table's own key names, into `values`. Values are literal
// text: "${...}" in the file is kept as it stands. A file that is refused (not a regular
// file, too large, unreadable) or malformed (a line that is no "[section]", "name = value"
// or ";"/"#" comment, or text that is not UTF-8) gives no value at all, with one log line.
FileState ReadSettingsFile(const std::string& path, Values& values) {
    win32::files::RegularFileText file = win32::files::ReadRegularFile(path, kMaxFileBytes);
    if (file.refusal == win32::files::FileRefusal::Missing)
        return FileState::Missing;
    if (!file) {
        LOGE << "settings: " << path << " " << win32::files::DescribeRefusal(file.refusal, kMaxFileBytes)
             << "; using the defaults";
        return FileState::Malformed;
    }
    std::string_view content = file.bytes;
    if (content.substr(0, 3) == "\xEF\xBB\xBF")  // a byte-order mark some editors write
        content.remove_prefix(3);
    if (!IsValidUtf8(std::string(content))) {
        LOGE << "settings: " << path << " is not UTF-8 text; using the defaults";
        return FileState::Malformed;
    }
    Values read;
    std::string section;
    int number = 0;
    for (size_t start = 0; start < content.size();) {
        size_t end = std::min(content.find('\n', start), content.size());
        const std::string line = TrimBlanks(content.substr(start, end - start));
        start = end + 1;
        ++number;
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[') {
            section = line.back() == ']' ? TrimBlanks(std::string_view(line).substr(1, line.size() - 2)) : "";
            if (section.empty()) {
                LOGE << "settings: " << path << " line " << number << " is malformed; using the defaults";
                return FileState::Malformed;
            }
            continue;
        }
        size_t equals = line.find('=');
        const std::string name = equals == std::string::npos ? "" : TrimBlanks(line.substr(0, equals));
        if (name.empty()) {
            LOGE << "settings: " << path << " line " << number << " is malformed; using the defaults";
            return FileState::Malformed;
        }
        if (section.empty()) {
            LOGW << "settings: key " << name << " outside a section in " << path << " ignored";
            continue;
        }
        const Definition* definition = FindDefinition(section + "." + name);
        if (!definition) {
            LOGW << "settings: unknown key " << section << "." << name << " in " << path << " ignored";
            continue;
        }
        read[definition->key] = TrimBlanks(line.substr(equals + 1));  // the last of duplicates wins
    }
    values = std::move(read);
    return FileState::Read;
}

// A compiled default may name another setting as "${Section.Name}": it takes that setting's
// value as it stands (from the file or its own default), once, never expanded again.
std::string ExpandDefault(const std::string& text, const Values& values) {
    std::string out;
    size_t done = 0;
    for (size_t open = text.find("${"); open != std::string::npos; open = text.find("${", done)) {
        size_t close = text.find('}', open);
        if (close == std::string::npos)
            break;
        auto named = values.find(std::string_view(text).substr(open + 2, close - open - 2));
        out.append(text, done, open - done);
        out += named == values.end() ? text.substr(open, close + 1 - open) : named->second;
        done = close + 1;
    }
    return out + text.substr(done);
}

std::shared_ptr<const Values> Load() {
    Values defaults;
    for (const auto& definition : kDefinitions)
        if (definition.defaultValue)
            defaults[definition.key] = definition.defaultValue;
    for (size_t i = 0; i < generated::kHiddenDefaultCount; ++i)
        defaults[generated::kHiddenDefaults[i].key] = generated::kHiddenDefaults[i].storedText;

    const std::string path = FilePath();
    Values file;
    FileState state = ReadSettingsFile(path, file);
    if (state == FileState::Missing) {
        LOGI << "settings: no file " << path << "; using the defaults";
    } else if (state == FileState::Read) {
        LOGI << "settings: read " << path;
    }

    // Every value as it stands: the file's, else the default's; then the defaults' references.
    Values literal = defaults;
    for (const auto& [key, value] : file)
        literal[key] = value;
    auto values = std::make_shared<Values>();
    for (const auto& definition : kDefinitions) {
        auto fromFile = file.find(definition.key);
        (*values)[definition.key] =
            fromFile != file.end() ? fromFile->second : ExpandDefault(defaults[definition.key], literal);
    }
    return values;
}

// Loads outside the lock: loading logs, and the log may read settings.
std::shared_ptr<const Values> Current() {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_values)
            return g_values;
    }
    auto values = Load();
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_values)
        g_values = std::move(values);
    return g_values;
}

}  // namespace

std::string Get(std::string_view key) {
    const Definition* definition = FindDefinition(key);
    if (!definition)
        return {};
    auto values = Current();
    auto found = values->find(definition->key);
    return found == values->end() ? std::string() : found->second;
}

std::wstring GetWide(std::string_view key) {
    return Utf8ToWide(Get(key));
}

int GetInt(std::string_view key, int fallback) {
    std::string text = TrimBlanks(Get(key));
    if (text.empty())
        return fallback;
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        return fallback;
    return static_cast<int>(value);
}

std::string FilePath() {
    if (const char* overridePath = std::getenv("HALVO_SETTINGS"); overridePath && *overridePath)
        return overridePath;
    return WideToUtf8(win32::folders::UserData()) + "/OrsenTest/settings.ini";
}

void Reload() {
    auto values = Load();
    std::lock_guard<std::mutex> lock(g_mutex);
    g_values = std::move(values);
}

}  // namespace settings
