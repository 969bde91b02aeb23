/*
 * Keeps one process-wide list of call descriptions in order of arrival, with a single mutex around
 * each append, copy and clear.
 */
#include "win32/PlatformTrace.h"

#include <mutex>
#include <vector>

#include "win32/detail/Records.h"

namespace win32 {

namespace {
std::mutex g_mutex;
std::vector<std::string> g_calls;
}  // namespace

void RecordPlatformCall(std::string call) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_calls.push_back(std::move(call));
}

namespace detail {

// Returns a copy, readable without the lock.
std::vector<std::string> RecordedPlatformCalls() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_calls;
}

void ClearPlatformCalls() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_calls.clear();
}

}  // namespace detail

}  // namespace win32
