#pragma once
// Recording: the host grants or takes back a participant's right to record locally; recording
// progress and the converted file are reported as IMeetingRecordingCtrlEvent on the engine's
// main thread.

#include "meetingsdk/SdkTypes.h"

namespace HLVSDK {

enum RecordingStatus : int {
    RECORDING_STARTED = 0,
    RECORDING_STOPPED = 1,
    RECORDING_DISK_FULL = 2,
    RECORDING_PAUSED = 3,
};

class IMeetingRecordingCtrlEvent {
public:
    virtual void onRecording2MP4Done(bool success, int result, const wchar_t* path) = 0;
    virtual void onRecording2MP4Processing(int percentage) = 0;
    virtual void onRecordingStatus(int status) = 0;  // RecordingStatus
    virtual void onCloudRecordingStatus(int status) = 0;
    virtual void onRecordPrivilegeChanged(bool canRecord) = 0;
    virtual void onRecordingLayoutNotice() = 0;
    virtual ~IMeetingRecordingCtrlEvent() = default;
};

class IMeetingRecordingController {
public:
    virtual SDKError SetEvent(IMeetingRecordingCtrlEvent* listener) = 0;
    virtual SDKError AllowLocalRecording(unsigned int userId) = 0;
    virtual SDKError DisallowLocalRecording(unsigned int userId) = 0;
    // SDKERR_OK when the host may grant local recording to the user, else why not.
    virtual SDKError CheckLocalRecordingSupport(unsigned int userId) = 0;
    virtual ~IMeetingRecordingController() = default;
};

}  // namespace HLVSDK
