/*
 * Keeps a queue of devices to call into a meeting and dials them one at a time. DialNext drops
 * records it cannot dial until the engine accepts one, which stays at the head; OnCalloutStatus
 * removes it on a final status and says whether to dial again. The mutex guards the queue only,
 * while calling_ marks the call-out in progress.
 */
#include "meeting/H323CallManager.h"

#include "core/Log.h"

H323CallRecord::H323CallRecord(std::wstring name, std::wstring address, std::wstring third, int type)
    : deviceName(std::move(name)),
      deviceAddress(std::move(address)),
      reserved(std::move(third)),
      deviceType(KnownDeviceType(type)) {}

int H323CallRecord::KnownDeviceType(int type) {
    return type == HLVSDK::H323_DEVICE_H323 || type == HLVSDK::H323_DEVICE_SIP ? type
                                                                               : HLVSDK::H323_DEVICE_UNKNOWN;
}

void CH323CallManager::push(const H323CallRecord& record) {
    H323CallRecord copy = record;
    // Checked again because deviceType can be changed after the constructor has limited it to
    // known values.
    copy.deviceType = H323CallRecord::KnownDeviceType(copy.deviceType);
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(copy));
}

// Returns a copy, so the record stays usable after pop; an empty queue gives a default record.
H323CallRecord CH323CallManager::front() {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.empty() ? H323CallRecord() : queue_.front();
}

void CH323CallManager::pop() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!queue_.empty())
        queue_.pop_front();
}

int CH323CallManager::size() {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(queue_.size());
}

void CH323CallManager::clear() {
    LOGI << "CH323CallManager::clear"
         << " begin";
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.clear();
    }
    // A call-out whose status never came must not hold up the next meeting's queue.
    calling_ = false;
    currentMeetingNo_ = 0;
    LOGI << "CH323CallManager::clear"
         << " end";
}

// True means that a call-out is in progress, new or earlier; false means that the queue is used
// up.
bool CH323CallManager::DialNext(HLVSDK::IMeetingH323Helper* helper,
                                const std::function<void(const H323CallRecord&)>& onDropped) {
    if (calling_)
        return true;
    while (size() > 0) {
        // Set before the engine is called, so a status that arrives during the call is not
        // ignored.
        calling_ = true;
        H323CallRecord record = front();
        if (record.deviceName.empty() || record.deviceAddress.empty()) {
            LOGW << "H323 callout skipped: the device has no name or no address";
        } else if (!helper) {
            LOGW << "H323 callout skipped: the engine has no H.323 helper";
        } else {
            HLVSDK::CustomizedH323Device device(record.deviceName, record.deviceAddress, std::wstring(),
                                                record.deviceType);
            const int result = helper->CallOutH323(&device);
            LOGI << "H323 callout ip:" << record.deviceAddress << "\tname:" << record.deviceName
                 << "\t\tresult: " << result;
            if (result == HLVSDK::SDKERR_OK)
                return true;  // the record stays at the head until its final status
        }
        // Cleared and popped before the callback, which therefore sees the queue without the
        // dropped record.
        calling_ = false;
        pop();
        if (onDropped)
            onDropped(record);
    }
    return false;
}

bool CH323CallManager::OnCalloutStatus(int status) {
    // A status with no call-out of ours in progress (one from before the queue was cleared)
    // must not drop a record that was never dialled.
    if (status == HLVSDK::H323_CALLOUT_RINGING || !calling_)
        return false;
    calling_ = false;
    pop();
    return size() > 0;
}
