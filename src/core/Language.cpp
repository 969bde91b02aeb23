#include "core/Language.h"

#include <cwctype>
#include <mutex>
#include <string_view>

#include "core/LanguageTable.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "win32/Ini.h"
#include "win32/SystemInfo.h"

namespace {

LanguageTable& Table() {
    static auto* table = new LanguageTable;  // never destroyed: other threads read it at exit
    return *table;
}

std::wstring ConfigPath() {
    std::wstring folder = GetAppDataSubdir(L"OrsenTest");
    return folder.empty() ? L"" : folder + L"/config.ini";
}

bool SameIgnoringCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    return true;
}

// What config.ini may name: letters, digits, "-" and "_". The tag travels in a request
// header and names a file, so a line break, a separator or a quote never comes through.
bool IsLanguageTag(std::wstring_view tag) {
    for (wchar_t c : tag)
        if (!((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'-' ||
              c == L'_'))
            return false;
    return true;
}

// A tag names a file in the locales folder; one that would reach outside it names none.
bool IsFileName(const std::string& tag) {
    return !tag.empty() && tag.find_first_of("/\\") == std::string::npos && tag != "." && tag != "..";
}

}  // namespace

void InitConfig() {
    std::string language = GetLanguage();
    std::wstring folder = GetExeDir() + L"/locales/";
    LOGI << "lang path : " << folder;
    Table().Clear();
    if (IsFileName(language))
        Table().Load(Utf8Path(folder + AnsiToWide(language) + L".lang"));
}

std::wstring GetLangString(const std::string& key, const std::wstring& defaultText) {
    std::wstring text = Table().Lookup(key);
    return text.empty() ? defaultText : text;
}

std::string GetLanguage() {
    // Never destroyed: request threads ask for the language while the process exits.
    static std::mutex& lock = *new std::mutex;
    static std::string& cached = *new std::string;
    std::lock_guard<std::mutex> guard(lock);
    if (!cached.empty())
        return cached;
    wchar_t configured[10] = {};
    GetPrivateProfileStringW(L"Local", L"Language", L"Error", configured, 10, ConfigPath().c_str());
    if (!SameIgnoringCase(configured, L"Error")) {
        if (IsLanguageTag(configured)) {
            cached = WideToAnsi(configured);
            return cached;
        }
        LOGW << "config.ini names a language with characters no language tag holds; the system's language is "
                "used";
    }
    switch (GetUserDefaultUILanguage()) {
        case 2052:
            cached = "zh-CN";
            break;
        case 3076:
        case 1028:
            cached = "zh-TW";
            break;
        default:
            cached = "en-US";
            break;
    }
    return cached;
}

void SetLanguage(const std::wstring& tag) {
    WritePrivateProfileStringW(L"Local", L"Language", tag.c_str(), ConfigPath().c_str());
}
