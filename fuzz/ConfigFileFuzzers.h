#pragma once
// A scratch file for fuzz targets that read their input from disk: one per process,
// removed at exit.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace fuzzsupport {

inline const std::string& ScratchFile(const char* name) {
    static const std::string path = [name] {
        std::string folder = (std::filesystem::temp_directory_path() / "halvo-fuzz-XXXXXX").string();
        if (!mkdtemp(folder.data()))
            std::abort();
        static std::string removeAtExit = folder;
        std::atexit([] { std::filesystem::remove_all(removeAtExit); });
        return folder + "/" + name;
    }();
    return path;
}

inline void WriteScratch(const std::string& path, const uint8_t* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    if (size)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
}

}  // namespace fuzzsupport
