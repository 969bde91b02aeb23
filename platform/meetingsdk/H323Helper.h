#pragma once
// Calling room systems (H.323/SIP devices) into the running meeting by their IP address. A
// call-out the engine refuses reports no status; an accepted one reports its status as
// IMeetingH323HelperEvent on the engine's main thread: ringing is followed by one final status.

#include <string>

#include "meetingsdk/SdkTypes.h"

namespace HLVSDK {

enum H323DeviceType : int {
    H323_DEVICE_UNKNOWN = 0,
    H323_DEVICE_H323 = 1,
    H323_DEVICE_SIP = 2,
};

enum H323CalloutStatus : int {
    H323_CALLOUT_UNKNOWN = 0,
    H323_CALLOUT_SUCCESS = 1,
    H323_CALLOUT_RINGING = 2,  // not final
    H323_CALLOUT_TIMEOUT = 3,
    H323_CALLOUT_FAILED = 4,
};

class IH323Device {
public:
    virtual const wchar_t* GetName() = 0;
    virtual const wchar_t* GetIP() = 0;
    virtual const wchar_t* GetE164Num() = 0;
    virtual int GetDeviceType() = 0;  // H323DeviceType
    virtual ~IH323Device() = default;
};

// A device described by the caller; copies its texts.
class CustomizedH323Device : public IH323Device {
public:
    CustomizedH323Device(std::wstring name, std::wstring ip, std::wstring e164, int type)
        : name_(std::move(name)), ip_(std::move(ip)), e164_(std::move(e164)), type_(type) {}
    const wchar_t* GetName() override { return name_.c_str(); }
    const wchar_t* GetIP() override { return ip_.c_str(); }
    const wchar_t* GetE164Num() override { return e164_.c_str(); }
    int GetDeviceType() override { return type_; }

private:
    std::wstring name_, ip_, e164_;
    int type_;
};

class IMeetingH323HelperEvent {
public:
    virtual void onCalloutStatusNotify(int status) = 0;  // H323CalloutStatus
    virtual void onParingH323Result(int result, uint64_t meetingNumber) = 0;
    virtual ~IMeetingH323HelperEvent() = default;
};

class IMeetingH323Helper {
public:
    virtual SDKError SetEvent(IMeetingH323HelperEvent* listener) = 0;
    virtual SDKError CallOutH323(IH323Device* device) = 0;
    virtual SDKError CancelCallOutH323() = 0;
    virtual ~IMeetingH323Helper() = default;
};

}  // namespace HLVSDK
