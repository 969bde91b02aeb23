#include "core/DefaultConfig.h"

#include "core/Paths.h"
#include "core/Text.h"
#include "win32/Ini.h"

namespace {

std::string FilePath() {
    std::wstring folder = GetAppDataSubdir(L"OrsenTest");
    return folder.empty() ? "" : WideToAnsi(folder + L"/DefaultConfig.ini");
}

}  // namespace

std::string ReadDefaultConfig(const std::string& key) {
    char value[10] = {};
    GetPrivateProfileStringA("Local", key.c_str(), "", value, sizeof(value), FilePath().c_str());
    return value;
}

void WriteDefaultConfig(const std::string& key, const std::string& value) {
    WritePrivateProfileStringA("Local", key.c_str(), value.c_str(), FilePath().c_str());
}
