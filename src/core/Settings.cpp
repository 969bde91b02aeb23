#include "core/Settings.h"

#include <Poco/AutoPtr.h>
#include <Poco/Exception.h>
#include <Poco/String.h>
#include <Poco/Util/IniFileConfiguration.h>
#include <Poco/Util/LayeredConfiguration.h>
#include <Poco/Util/MapConfiguration.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

#include "core/HiddenDefaults.h"
#include "core/Log.h"
#include "core/Text.h"
#include "win32/Folders.h"

namespace settings {

namespace {

using Values = std::map<std::string, std::string, std::less<>>;

// Never destroyed: detached threads still read settings while the process exits. The values
// are guarded by the mutex and replaced whole on reload.
std::mutex& g_mutex = *new std::mutex;
std::shared_ptr<const Values>& g_values = *new std::shared_ptr<const Values>;

std::string TrimBlanks(const std::string& text) {
    return Poco::trim(text);
}

// A line of an INI file that the reader understands: blank, a comment, "[section]" or
// "name = value". Returns the cleaned line for the reader ("" for comments), or false.
bool CleanLine(const std::string& raw, std::string& cleaned) {
    std::string line = TrimBlanks(raw);
    cleaned.clear();
    if (line.empty() || line[0] == ';' || line[0] == '#')
        return true;
    if (line[0] == '[') {
        if (line.back() != ']' || TrimBlanks(line.substr(1, line.size() - 2)).empty())
            return false;
        cleaned = line;
        return true;
    }
    size_t equals = line.find('=');
    if (equals == std::string::npos || TrimBlanks(line.substr(0, equals)).empty())
        return false;
    cleaned = line;
    return true;
}

enum class FileState { Missing, Malformed, Read };

// Reads the file into `text` (its lines cleaned for the INI reader) when it is well-formed;
// a malformed file is refused as a whole, with a log line.
FileState ReadSettingsFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return FileState::Missing;
    std::ostringstream raw;
    raw << in.rdbuf();
    if (in.bad()) {
        LOGE << "settings: cannot read " << path << "; using the defaults";
        return FileState::Malformed;
    }
    std::string content = raw.str();
    if (!IsValidUtf8(content)) {
        LOGE << "settings: " << path << " is not UTF-8 text; using the defaults";
        return FileState::Malformed;
    }
    std::istringstream lines(content);
    int number = 0;
    for (std::string line, cleaned; std::getline(lines, line);) {
        ++number;
        if (!CleanLine(line, cleaned)) {
            LOGE << "settings: " << path << " line " << number << " is malformed; using the defaults";
            return FileState::Malformed;
        }
        text += cleaned;
        text += '\n';
    }
    return FileState::Read;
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

std::shared_ptr<const Values> Load() {
    Poco::AutoPtr<Poco::Util::MapConfiguration> defaults(new Poco::Util::MapConfiguration);
    for (const auto& definition : kDefinitions)
        if (definition.defaultValue)
            defaults->setString(definition.key, definition.defaultValue);
    for (size_t i = 0; i < generated::kHiddenDefaultCount; ++i)
        defaults->setString(generated::kHiddenDefaults[i].key, generated::kHiddenDefaults[i].storedText);

    Poco::AutoPtr<Poco::Util::LayeredConfiguration> layers(new Poco::Util::LayeredConfiguration);
    layers->add(defaults, 100);

    const std::string path = FilePath();
    std::string text;
    FileState state = ReadSettingsFile(path, text);
    if (state == FileState::Missing) {
        LOGI << "settings: no file " << path << "; using the defaults";
    }
    if (state == FileState::Read) {
        try {
            std::istringstream stream(text);
            Poco::AutoPtr<Poco::Util::IniFileConfiguration> file(
                new Poco::Util::IniFileConfiguration(stream));
            Poco::Util::AbstractConfiguration::Keys sections;
            file->keys(sections);
            for (const auto& section : sections) {
                Poco::Util::AbstractConfiguration::Keys names;
                file->keys(section, names);
                if (names.empty() && file->has(section)) {
                    LOGW << "settings: key " << section << " outside a section in " << path << " ignored";
                }
                for (const auto& name : names) {
                    if (!FindDefinition(section + "." + name)) {
                        LOGW << "settings: unknown key " << section << "." << name << " in " << path
                             << " ignored";
                    }
                }
            }
            layers->add(file, 0);
            LOGI << "settings: read " << path;
        } catch (const Poco::Exception& error) {
            LOGE << "settings: " << path << " cannot be read (" << error.displayText()
                 << "); using the defaults";
        }
    }

    auto values = std::make_shared<Values>();
    for (const auto& definition : kDefinitions) {
        try {
            (*values)[definition.key] = layers->getString(definition.key, "");
        } catch (const Poco::Exception&) {
            // A reference that loops or names nothing: the key's own default, unexpanded.
            LOGE << "settings: " << definition.key << " refers to a setting that cannot be expanded";
            (*values)[definition.key] = layers->getRawString(definition.key, "");
        }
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
