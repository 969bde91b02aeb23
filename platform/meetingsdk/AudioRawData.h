#pragma once
// The meeting's raw audio for a subscriber: 16-bit little-endian PCM, 32000 Hz, one channel,
// delivered in frames of 10 ms on the engine's audio thread (never the main thread). Callbacks
// must return quickly; once UnSubscribe returns, no further callback starts.

#include "meetingsdk/SdkTypes.h"

namespace HLVSDK {

// One frame; valid during the callback only.
class AudioRawData {
public:
    virtual char* GetBuffer() = 0;
    virtual unsigned int GetBufferLen() = 0;  // bytes
    virtual unsigned int GetSampleRate() = 0;
    virtual unsigned int GetChannelNum() = 0;
    virtual ~AudioRawData() = default;
};

class IAudioRawDataDelegate {
public:
    virtual void onMixedAudioRawDataReceived(AudioRawData* data) = 0;  // the whole meeting
    virtual void onOneWayAudioRawDataReceived(AudioRawData* data, uint32_t userId) = 0;
    virtual ~IAudioRawDataDelegate() = default;
};

class IAudioRawDataHelper {
public:
    virtual SDKError Subscribe(IAudioRawDataDelegate* delegate) = 0;
    virtual SDKError UnSubscribe() = 0;
    virtual ~IAudioRawDataHelper() = default;
};

}  // namespace HLVSDK
