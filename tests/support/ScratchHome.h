#pragma once
// A fresh folder for one test, with HALVO_HOME pointing the client's whole folder tree into it
// (per-user data, documents, temporary, runtime): a TempHome seen as filesystem paths, with
// the folders the stand-in keeps below it. Removed again, and the old HALVO_HOME restored,
// when the object goes. One per test at a time; not for concurrent use within one process.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/TempHome.h"

namespace testsupport {

class ScratchHome {
public:
    ScratchHome() = default;
    // A home whose folder name begins with `prefix` ("halvo-test-" by default).
    explicit ScratchHome(const std::string& prefix) : home_(prefix) {}

    const std::filesystem::path& Root() const { return root_; }
    std::filesystem::path Data() const { return root_ / "data"; }
    std::filesystem::path Temp() const { return root_ / "tmp"; }
    // A path below the root, as narrow text.
    std::string File(const std::string& name) const { return (root_ / name).string(); }

private:
    TempHome home_;
    std::filesystem::path root_{home_.Path()};
};

// A home folder name with characters code page 936 lacks (an emoji and "ð"): paths must
// stay UTF-8 all the way to name its folders.
inline constexpr char kUnencodableHomePrefix[] = "halvo-test-\xF0\x9F\x99\x82\xC3\xB0-";

// The whole content of a file, byte for byte; empty when it cannot be read.
inline std::string ReadFileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace testsupport
