#pragma once
// The addresses of a meeting's live stream as the live-streaming API gives them: where the
// stream is pushed, its key (a secret: never logged) and where it is watched. A heap record
// travels to the main window in WM_UI_STOP_LIVE, whose handler frees it. Plain value.

#include <string>

struct LiveStreamInfo {
    std::wstring PushUrl;
    std::wstring StreamKey;
    std::wstring ViewUrl;
};
