/*
 * Empties a closing window's queue of take-over questions; taking each wParam into a unique_ptr
 * deletes its JSON value.
 */
#include "core/TakeOverQuestion.h"

#include <memory>

#include <json/value.h>

#include "core/WindowMessages.h"
#include "win32/Message.h"

void DropQueuedTakeOverQuestions(HWND window) {
    MSG queued;
    while (PeekMessageW(&queued, window, WM_KICKING_CONFIRM, WM_KICKING_CONFIRM, PM_REMOVE))
        std::unique_ptr<Json::Value>(reinterpret_cast<Json::Value*>(queued.wParam));
}
