/*
 * Gives a test its own loaded copy of the library: the constructor copies the built file, writes
 * the settings next to it, opens the copy and binds the member pointers to its exports. Those
 * pointers are valid only until the destructor closes the handle.
 */
#include "QueltLibrary.h"

#include <dlfcn.h>

#include <fstream>
#include <stdexcept>

namespace telemetry_test {

namespace {

// The member's own type supplies the signature for the cast. dlsym matches names only, so a member
// declared with wrong parameters would still bind.
template <typename Function>
void Resolve(void* handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    if (!function)
        throw std::runtime_error(std::string("missing export ") + name);
}

}  // namespace

std::filesystem::path QueltLibrary::BuiltLibrary() {
    return QUELTSDK_LIBRARY;
}

QueltLibrary::QueltLibrary(const std::filesystem::path& folder, const std::string& settings) {
    std::filesystem::create_directories(folder);
    path_ = folder / "libQueltSDK.so";
    std::filesystem::copy_file(BuiltLibrary(), path_, std::filesystem::copy_options::overwrite_existing);
    // The temporary stream closes at the end of this statement, so the settings are on disk before
    // the library is loaded.
    std::ofstream(folder / "QueltSDK.ini") << settings;
    // RTLD_LOCAL keeps this copy's symbols from serving libraries loaded later, so several copies
    // can coexist; RTLD_NOW makes unresolved functions fail here and not at a first call.
    handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
        throw std::runtime_error(std::string("dlopen: ") + dlerror());
    Resolve(handle_, "QueltInit", Init);
    Resolve(handle_, "QueltExit", Exit);
    Resolve(handle_, "QueltSetBasicInfo", SetBasicInfo);
    Resolve(handle_, "QueltPingClientMsg", Ping);
    Resolve(handle_, "QueltDNSClientMsg", Dns);
    Resolve(handle_, "QueltTraceClientMsg", Trace);
    Resolve(handle_, "QueltShortProcessClientMsg", ShortProcess);
    Resolve(handle_, "QueltLongProcessClientMsg", LongProcess);
    Resolve(handle_, "QueltExceptionClientMsg", Exception);
}

// Unloading runs the library's static destruction, which shuts a still running client down.
QueltLibrary::~QueltLibrary() {
    if (handle_)
        dlclose(handle_);
}

}  // namespace telemetry_test
