#pragma once
// The page function each message of the web window calls, as a script with its arguments
// escaped: the window's table of meeting events to page calls. Takes over the message's
// heap payload and frees it on every path. Main thread (it reads the session state).

#include <optional>
#include <string>

#include "win32/Types.h"

struct PageCall {
    std::wstring script;
    // Logged at info and handed to the control directly (the others go through the window's
    // own runner, logged at debug).
    bool direct = false;
};

// nullopt for a message that calls no page function, or one whose payload is missing.
std::optional<PageCall> PageCallFor(UINT message, WPARAM wParam, LPARAM lParam);

// Frees the payload of a page message that will never be handled (the window goes).
void DropPageMessage(UINT message, WPARAM wParam, LPARAM lParam);
// Takes every page message still queued for `window` (it goes) and frees its payload, unrun.
void DropQueuedPageMessages(HWND window);

// The script the window runs when it closes: closeMeetingControl('<meeting id>').
std::wstring CloseMeetingControlScript(const std::wstring& meetingId);
