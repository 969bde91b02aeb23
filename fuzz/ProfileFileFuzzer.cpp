// The INI (profile) file reader and writer of the win32 stand-in on arbitrary bytes:
// listing sections and keys, reading values into small buffers and rewriting the file
// must neither crash nor overrun a buffer.
#include <cstdint>
#include <string>

#include "ConfigFileFuzzers.h"
#include "win32/Ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& narrowPath = fuzzsupport::ScratchFile("input.ini");
    const std::wstring path(narrowPath.begin(), narrowPath.end());
    fuzzsupport::WriteScratch(narrowPath, data, size);

    wchar_t names[64];
    GetPrivateProfileStringW(nullptr, nullptr, L"", names, 64, path.c_str());
    // Every key of the first section, read into a buffer of ten characters.
    wchar_t keys[256];
    GetPrivateProfileStringW(names, nullptr, L"", keys, 256, path.c_str());
    for (const wchar_t* key = keys; *key; key += std::wstring(key).size() + 1) {
        wchar_t value[10];
        GetPrivateProfileStringW(names, key, L"Error", value, 10, path.c_str());
    }
    char narrow[10];
    GetPrivateProfileStringA("Local", "Language", "", narrow, sizeof(narrow), narrowPath.c_str());
    WritePrivateProfileStringW(L"Local", L"Language", L"zh-CN", path.c_str());
    WritePrivateProfileStringW(names, nullptr, nullptr, path.c_str());
    return 0;
}
