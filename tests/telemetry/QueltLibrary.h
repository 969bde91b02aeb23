#pragma once
// libQueltSDK.so loaded the way a host program loads it, through dlopen and the C
// interface. Each instance loads its own copy of the built library from `folder`, so every
// test starts from fresh library state; `settings` is written as the QueltSDK.ini beside it.

#include <filesystem>
#include <string>

namespace telemetry_test {

class QueltLibrary {
public:
    QueltLibrary(const std::filesystem::path& folder, const std::string& settings);
    ~QueltLibrary();
    QueltLibrary(const QueltLibrary&) = delete;
    QueltLibrary& operator=(const QueltLibrary&) = delete;

    // The built library (the original every copy is made from).
    static std::filesystem::path BuiltLibrary();

    const std::filesystem::path& path() const { return path_; }

    int (*Init)(const char*) = nullptr;
    void (*Exit)() = nullptr;
    void (*SetBasicInfo)(const char*, const char*, const char*, const char*, const char*,
                         const char*) = nullptr;
    void (*Ping)(const char*, const char*, const char*, const char*) = nullptr;
    void (*Dns)(const char*, const char*, const char*, const char*) = nullptr;
    void (*Trace)(const char*, const char*, const char*, const char*) = nullptr;
    void (*ShortProcess)(const char*, const char*, const char*, const char*, const char*,
                         const char*) = nullptr;
    void (*LongProcess)(const char*, const char*, const char*, const char*, const char*, const char*,
                        const char*, const char*) = nullptr;
    void (*Exception)(const char*, const char*, const char*, const char*, const char*, const char*) = nullptr;

private:
    std::filesystem::path path_;
    void* handle_ = nullptr;
};

}  // namespace telemetry_test
