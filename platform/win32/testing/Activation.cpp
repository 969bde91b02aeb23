/*
 * Passes the foreground lock flag and a loss of activation from tests to the window code, writing
 * the flag under the window table's own mutex.
 */
#include "win32/testing/Activation.h"

#include "win32/detail/Activation.h"
#include "win32/detail/WindowTable.h"

namespace win32::testing {

void LockForeground(bool locked) {
    std::lock_guard<std::mutex> lock(detail::TheTable().mutex);
    detail::TheTable().foregroundLocked = locked;
}

void ActivateOtherApplication() {
    detail::ChangeActivation(nullptr);
}

}  // namespace win32::testing
