#pragma once
// The prefix SystemPath puts before every system file: empty for the real "/". Set only by
// the test control surface; read under its mutex.

#include <mutex>
#include <string>

namespace winbase {

struct SystemRootState {
    std::mutex mutex;
    std::string prefix;
};

SystemRootState& SystemRoot();

}  // namespace winbase
