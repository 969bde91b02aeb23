#pragma once
// The queue of pending room-system (H.323) call-outs of the main window: devices are dialled
// one at a time, each when the previous call-out has ended, for the meeting the queue is
// bound to. A record that cannot be dialled (no name or address) or that the engine refuses
// is dropped at once, so the queue never waits for a status that will not come.
//
// Threads: the queue operations take the manager's own lock and may be called from any
// thread; the in-progress flag, the two meeting numbers and the dialling are the main
// thread's.

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "meetingsdk/H323Helper.h"

// One queued call-out, as the IM command names the device.
struct H323CallRecord {
    std::wstring deviceName;     // "DeviceName"
    std::wstring deviceAddress;  // "IP"
    std::wstring reserved;       // always empty
    int deviceType = 0;          // "DeviceType": 1 (H.323) or 2 (SIP), any other value 0

    H323CallRecord() = default;
    H323CallRecord(std::wstring name, std::wstring address, std::wstring third, int type);

    // 1 and 2 stand; anything else is an unknown device, 0.
    static int KnownDeviceType(int type);
};

class CH323CallManager {
public:
    CH323CallManager() = default;
    CH323CallManager(const CH323CallManager&) = delete;
    CH323CallManager& operator=(const CH323CallManager&) = delete;

    // ---- The queue (locked) ----
    void push(const H323CallRecord& record);  // the device type is normalised on the way in
    H323CallRecord front();                   // a copy of the oldest, a default record when empty
    void pop();                               // removes the oldest, when there is one
    int size();
    // Empties the queue, clears the in-progress flag and forgets the current meeting number;
    // the number the call-outs were bound to stays.
    void clear();

    // ---- Main thread ----
    void setCalling(bool calling) { calling_ = calling; }
    bool isCalling() const { return calling_; }
    void setCurrentMeetingNo(int64_t meetingNo) { currentMeetingNo_ = meetingNo; }
    void setCallMeetingNo(int64_t meetingNo) { callMeetingNo_ = meetingNo; }
    bool isSameMeeting() const { return currentMeetingNo_ == callMeetingNo_; }

    // Dials the oldest record through the engine's H.323 helper unless a call-out is in
    // progress. Records without a name or an address, and records the engine refuses (no
    // status would follow), are logged and dropped, each handed to `onDropped` when given,
    // and the next one is tried. True when a call-out is now in progress.
    bool DialNext(HLVSDK::IMeetingH323Helper* helper,
                  const std::function<void(const H323CallRecord&)>& onDropped = {});

    // The engine's call-out status: any status but ringing ends the call-out in progress and
    // drops its record. True when records remain, i.e. the next one is due. Without a
    // call-out in progress nothing changes.
    bool OnCalloutStatus(int status);

private:
    std::mutex mutex_;
    std::deque<H323CallRecord> queue_;
    bool calling_ = false;
    int64_t currentMeetingNo_ = 0;
    int64_t callMeetingNo_ = 0;
};
