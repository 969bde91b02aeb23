/*
 * Keeps the one installed provider behind a mutex and hands out shared copies, so a caller can
 * finish with a provider that has just been removed.
 */
#include "win32/RemoteWindows.h"

#include <mutex>

#include "win32/detail/WindowTable.h"

namespace win32 {

namespace {

std::mutex g_providerMutex;
// Never deleted, so threads still running during static destruction can use it.
std::shared_ptr<RemoteWindows>* g_provider = new std::shared_ptr<RemoteWindows>;

}  // namespace

void SetRemoteWindows(std::shared_ptr<RemoteWindows> provider) {
    std::lock_guard<std::mutex> lock(g_providerMutex);
    *g_provider = std::move(provider);
}

std::shared_ptr<RemoteWindows> GetRemoteWindows() {
    std::lock_guard<std::mutex> lock(g_providerMutex);
    return *g_provider;
}

HWND ReserveWindowHandle() {
    std::lock_guard<std::mutex> lock(detail::TheTable().mutex);
    return detail::NewHandleLocked();
}

}  // namespace win32
