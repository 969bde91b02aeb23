#pragma once
// Live streaming of the meeting to a streaming server. The stream key is a secret: the engine
// never writes it anywhere. Status changes arrive as IMeetingLiveStreamCtrlEvent on the
// engine's main thread.

#include "meetingsdk/SdkTypes.h"

namespace HLVSDK {

enum LiveStreamStatus : int {
    LIVE_STREAM_NONE = 0,
    LIVE_STREAM_IN_PROGRESS = 1,
    LIVE_STREAM_CONNECTING = 2,
    LIVE_STREAM_START_FAILED_TIMEOUT = 3,
    LIVE_STREAM_START_FAILED = 4,
    LIVE_STREAM_ENDED = 5,
};

class IMeetingLiveStreamCtrlEvent {
public:
    virtual void onLiveStreamStatusChange(int status) = 0;  // LiveStreamStatus
    virtual ~IMeetingLiveStreamCtrlEvent() = default;
};

class IMeetingLiveStreamController {
public:
    virtual SDKError SetEvent(IMeetingLiveStreamCtrlEvent* listener) = 0;
    virtual SDKError StartLiveStreamWithSteamingURL(const wchar_t* streamingUrl, const wchar_t* streamKey,
                                                    const wchar_t* broadcastUrl) = 0;
    virtual SDKError StopLiveStream() = 0;
    virtual int GetCurrentLiveStreamStatus() = 0;  // LiveStreamStatus
    virtual ~IMeetingLiveStreamController() = default;
};

}  // namespace HLVSDK
