#pragma once
// A fresh folder per test, with HALVO_HOME pointing into it (the registry values and other
// per-user state of the library land there). Removed again at the end.

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace telemetry_test {

class TestHome {
public:
    TestHome() {
        static std::atomic<int> counter{0};
        const char* base = std::getenv("TMPDIR");
        root_ = std::filesystem::path(base && *base ? base : "/tmp") /
                ("quelt-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        setenv("HALVO_HOME", root_.c_str(), 1);
    }
    ~TestHome() {
        unsetenv("HALVO_HOME");
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    const std::filesystem::path& path() const { return root_; }

private:
    std::filesystem::path root_;
};

}  // namespace telemetry_test
