#pragma once
// A fresh temporary folder that HALVO_HOME points at for the object's lifetime, so that every
// per-user folder of the client lands inside it; removed with everything in it afterwards.
// One per test; not for concurrent use within one process.

#include <string>

namespace testsupport {

// Creates a new, empty, private folder "<prefix>XXXXXX" in the system's temporary folder.
std::string MakeTempFolder(const std::string& prefix);

class TempHome {
public:
    // The folder's name begins with `prefix` (a test of odd folder names picks its own).
    explicit TempHome(const std::string& prefix = "halvo-test-");
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
    std::string previous_;
    bool hadPrevious_ = false;
};

}  // namespace testsupport
