#pragma once
// Superseded by support/ScratchHome.h (library test_support), which every test of the finished
// folders uses. This header-only copy stays only for the net test programs that include it
// here and do not link test_support yet; remove it once they have moved.
//
// A fresh folder for one test, with HALVO_HOME pointing the stand-in's whole folder tree
// (per-user data, documents, temporary, runtime) into it. Removed again, and the old
// HALVO_HOME restored, when the object goes.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace testsupport {

class ScratchHome {
public:
    ScratchHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "halvo-test-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        root_ = pattern;
        if (const char* old = std::getenv("HALVO_HOME"))
            previous_ = old;
        setenv("HALVO_HOME", root_.c_str(), 1);
    }
    ~ScratchHome() {
        if (previous_)
            setenv("HALVO_HOME", previous_->c_str(), 1);
        else
            unsetenv("HALVO_HOME");
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    ScratchHome(const ScratchHome&) = delete;
    ScratchHome& operator=(const ScratchHome&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    // Where the stand-in keeps its folders below the root.
    std::filesystem::path Data() const { return root_ / "data"; }
    std::filesystem::path Temp() const { return root_ / "tmp"; }

private:
    std::filesystem::path root_;
    std::optional<std::string> previous_;
};

}  // namespace testsupport
