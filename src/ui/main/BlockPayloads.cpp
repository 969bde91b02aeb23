#include "ui/main/BlockPayloads.h"

#include <json/value.h>

#include <string>

#include "cef/String.h"
#include "core/SessionRecords.h"
#include "meetingsdk/ChatController.h"
#include "ui/main/LiveStreamInfo.h"
#include "win32/Win32.h"

namespace {

enum class Payload {
    None,
    BrowserString,  // CefString*
    WideString,     // std::wstring*
    NarrowString,   // std::string* (UTF-8)
    JsonValue,      // Json::Value*
    JoinRecord,     // JoinMeetingInfo*
    WebinarChat,    // HLVSDK::WebinarChatMessage*
    LiveStream,     // LiveStreamInfo*
};

struct Entry {
    UINT message;
    Payload wParam;
    Payload lParam;
};

// The messages of the blocks that carry a heap payload.
constexpr Entry kPayloads[] = {
    // Pages (2124-2223): page windows and addresses, the page's JSON and subtitle kinds.
    {2124, Payload::None, Payload::BrowserString},      // meeting details page window
    {2125, Payload::None, Payload::BrowserString},      // load end
    {2132, Payload::None, Payload::BrowserString},      // personal information page window
    {2133, Payload::None, Payload::BrowserString},      // my meetings page window
    {2135, Payload::None, Payload::BrowserString},      // add-participant dialog (ignored)
    {2153, Payload::WebinarChat, Payload::WideString},  // webinar chat: the record and its text
    {2155, Payload::WideString, Payload::None},         // new user name
    {2177, Payload::None, Payload::NarrowString},       // user information from the page
    {2178, Payload::None, Payload::NarrowString},       // open a local browser
    {2182, Payload::None, Payload::NarrowString},       // the kind of subtitle change
    // IM (2224-2323): the messages the IM page hands over.
    {2224, Payload::None, Payload::BrowserString},  // messages
    {2225, Payload::None, Payload::BrowserString},  // command messages
    // User-interface commands (2424-2523).
    {2433, Payload::None, Payload::BrowserString},     // skip to the meeting tab
    {2440, Payload::WideString, Payload::WideString},  // open folder: path, question
    {2442, Payload::WideString, Payload::None},        // toast
    {2446, Payload::WideString, Payload::None},        // error text
    {2447, Payload::JoinRecord, Payload::None},        // already in a meeting
    {2449, Payload::None, Payload::BrowserString},     // jump to the schedule tab
    {2456, Payload::WideString, Payload::None},        // account invalid
    {2474, Payload::WideString, Payload::None},        // cloud files to download
    {2475, Payload::WideString, Payload::None},        // a script for the file tab
    {2476, Payload::WideString, Payload::None},        // downloads to cancel
    {2482, Payload::None, Payload::LiveStream},        // live stream to start
    {2484, Payload::JoinRecord, Payload::None},        // early start by link
    {2486, Payload::None, Payload::WideString},        // fraud warning
    {2490, Payload::JsonValue, Payload::None},         // take-over question
    {2491, Payload::WideString, Payload::None},        // notice
};

void Free(Payload kind, uintptr_t value) {
    if (value == 0)
        return;
    switch (kind) {
        case Payload::None:
            break;
        case Payload::BrowserString:
            delete reinterpret_cast<CefString*>(value);
            break;
        case Payload::WideString:
            delete reinterpret_cast<std::wstring*>(value);
            break;
        case Payload::NarrowString:
            delete reinterpret_cast<std::string*>(value);
            break;
        case Payload::JsonValue:
            delete reinterpret_cast<Json::Value*>(value);
            break;
        case Payload::JoinRecord:
            delete reinterpret_cast<JoinMeetingInfo*>(value);
            break;
        case Payload::WebinarChat:
            delete reinterpret_cast<HLVSDK::WebinarChatMessage*>(value);
            break;
        case Payload::LiveStream:
            delete reinterpret_cast<LiveStreamInfo*>(value);
            break;
    }
}

}  // namespace

void FreeBlockPayload(UINT message, WPARAM wParam, LPARAM lParam) {
    for (const Entry& entry : kPayloads) {
        if (entry.message != message)
            continue;
        Free(entry.wParam, static_cast<uintptr_t>(wParam));
        Free(entry.lParam, static_cast<uintptr_t>(lParam));
        return;
    }
}

void DropQueuedBlockPayloads(HWND window) {
    MSG queued;
    for (const Entry& entry : kPayloads) {
        while (PeekMessageW(&queued, window, entry.message, entry.message, PM_REMOVE))
            FreeBlockPayload(queued.message, queued.wParam, queued.lParam);
    }
}
