/*
 * Replaces the shared path prefix under its mutex, without trailing slashes: "/" becomes the empty
 * prefix, "/tmp/x/" becomes "/tmp/x".
 */
#include "winbase/testing/SystemRoot.h"

#include "winbase/SystemRootState.h"

namespace winbase::testing {

void SetSystemRoot(const std::string& root) {
    std::string prefix = root;
    while (!prefix.empty() && prefix.back() == '/')
        prefix.pop_back();
    SystemRootState& state = SystemRoot();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.prefix = prefix;
}

}  // namespace winbase::testing
