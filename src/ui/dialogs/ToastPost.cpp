/*
 * Passes a toast text through the message queue, giving up ownership only once the post has
 * succeeded.
 */
#include "ui/dialogs/ToastPost.h"

#include <memory>

#include "core/WindowMessages.h"
#include "win32/Message.h"

void PostToast(HWND window, const std::wstring& text, LPARAM milliseconds) {
    auto payload = std::make_unique<std::wstring>(text);
    if (PostMessageW(window, WM_UI_TOAST, reinterpret_cast<WPARAM>(payload.get()), milliseconds))
        payload.release();
}
