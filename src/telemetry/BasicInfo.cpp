/*
 * Hands the shared values out, as a copy or as members of a report record, while holding the one
 * mutex, so neither mixes values from before and after an Update. The mutex is not recursive: a
 * callback given to Update must not call Snapshot or AddTo.
 */
#include "telemetry/BasicInfo.h"

#include "telemetry/Md5.h"

namespace quelt {

BasicInfo& BasicInfo::Instance() {
    static BasicInfo instance;
    return instance;
}

BasicInfoValues BasicInfo::Snapshot() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return values_;
}

void BasicInfo::AddTo(ReportRecord& record) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const BasicInfoValues& values = values_;
    record["factory"] = values.factory;
    record["model"] = values.model;
    record["operatingSystem"] = values.operatingSystem;
    record["operatingSystemVersion"] = values.operatingSystemVersion;
    record["token"] = values.token;
    record["clientIp"] = values.clientIp;
    record["passwordFlag"] = values.passwordFlag;
    record["netFlag"] = values.netFlag;
    record["sdkType"] = values.sdkType;
    record["sdkVersion"] = values.sdkVersion;
    record["businessCode"] = values.businessCode;
    // An unset id stays empty rather than becoming the digest of an empty text, which would look
    // like a real client.
    record["clientId"] = values.clientId.empty() ? std::string() : Md5Hex(values.clientId);
    record["staffId"] = values.staffId;
    record["staffName"] = values.staffName;
    record["appName"] = values.appName;
    record["appVersion"] = values.appVersion;
    record["carrierName"] = values.carrierName;
}

}  // namespace quelt
