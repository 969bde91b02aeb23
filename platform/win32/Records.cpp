/*
 * Holds process-wide logs of shell calls and caret calls, plus a switch for whether the shell
 * starts programs. One mutex guards both lists, whose readers get copies; the switch is atomic and
 * needs no lock.
 */
#include <atomic>
#include <mutex>

#include "win32/PlatformTrace.h"
#include "win32/detail/Records.h"
#include "win32/internal/Encoding.h"

namespace win32::detail {

namespace {
std::mutex g_mutex;
std::vector<ShellCall> g_calls;
std::vector<CaretCall> g_caretCalls;
std::atomic<bool> g_startPrograms{true};
}  // namespace

void RecordShellCall(ShellCall call) {
    // Comes before the move below, which may empty call.file, and before the lock, so this mutex
    // is not held while the platform trace takes its own.
    RecordPlatformCall("ShellExecute " + internal::ToUtf8(call.file));
    std::lock_guard<std::mutex> lock(g_mutex);
    g_calls.push_back(std::move(call));
}

std::vector<ShellCall> RecordedShellCalls() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_calls;
}

void ClearShellCalls() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_calls.clear();
}

void RecordCaretCall(CaretCall call) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_caretCalls.push_back(call);
}

std::vector<CaretCall> RecordedCaretCalls() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_caretCalls;
}

void ClearCaretCalls() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_caretCalls.clear();
}

bool ShellStartsPrograms() {
    return g_startPrograms.load();
}

void SetShellStartsPrograms(bool start) {
    g_startPrograms.store(start);
}

}  // namespace win32::detail
