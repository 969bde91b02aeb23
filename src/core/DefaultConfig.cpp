#include "core/DefaultConfig.h"

#include "core/Paths.h"
#include "core/Text.h"
#include "win32/Ini.h"

namespace {

// The wide INI calls take the path whole, whatever characters the home folder holds.
std::wstring FilePath() {
    std::wstring folder = GetAppDataSubdir(L"OrsenTest");
    return folder.empty() ? L"" : folder + L"/DefaultConfig.ini";
}

}  // namespace

std::string ReadDefaultConfig(const std::string& key) {
    wchar_t value[10] = {};
    GetPrivateProfileStringW(L"Local", Utf8ToWide(key).c_str(), L"", value, 10, FilePath().c_str());
    return Utf8Path(value);
}

void WriteDefaultConfig(const std::string& key, const std::string& value) {
    WritePrivateProfileStringW(L"Local", Utf8ToWide(key).c_str(), Utf8ToWide(value).c_str(),
                               FilePath().c_str());
}
