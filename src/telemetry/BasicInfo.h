#pragma once
// The device and user facts every report record carries: seventeen process-wide UTF-8
// texts behind one lock, so that a record never sees a half-written text. Thread-safe.

#include <mutex>
#include <string>

#include "telemetry/Reporting.h"

namespace quelt {

struct BasicInfoValues {
    std::string factory;
    std::string model;
    std::string operatingSystem;
    std::string operatingSystemVersion;
    std::string token;
    std::string clientIp;
    std::string passwordFlag;
    std::string netFlag;
    std::string sdkType;
    std::string sdkVersion;
    std::string businessCode;
    std::string clientId;  // the caller's value; records carry its digest
    std::string staffId;
    std::string staffName;
    std::string appName;
    std::string appVersion;
    std::string carrierName;
};

class BasicInfo {
public:
    static BasicInfo& Instance();

    // Changes the values under the lock.
    template <typename Change>
    void Update(Change change) {
        std::lock_guard<std::mutex> lock(mutex_);
        change(values_);
    }
    BasicInfoValues Snapshot() const;

    // Adds the seventeen members to `record`; "clientId" is the lower-case MD5 hex of the
    // caller's client id, or "" when none was set.
    void AddTo(ReportRecord& record) const;

private:
    mutable std::mutex mutex_;
    BasicInfoValues values_;
};

}  // namespace quelt
