/*
 * Runs the library's start once under a lock and replays the result to later callers. StartLibrary
 * stores the business code in the basic info, then Start works through its steps and returns at
 * the first that fails. The order matters: the marker is checked before the settings are read, and
 * reporting is switched on after the HTTP client has started. The permission query goes last,
 * because its answer may switch reporting off again and must not be overwritten by
 * SetReporting(true).
 */
#include "telemetry/Startup.h"

#include <mutex>
#include <string>

#include "telemetry/BasicInfo.h"
#include "telemetry/DeviceInfo.h"
#include "telemetry/HttpClientManager.h"
#include "telemetry/Md5.h"
#include "telemetry/Reporting.h"
#include "telemetry/Settings.h"
#include "telemetry/Text.h"
#include "telemetry/UploadSwitch.h"
#include "winbase/WinBase.h"

namespace quelt {

namespace {

struct StartState {
    std::mutex mutex;
    // Set before the start runs and never cleared, so a failed first start is final too: a later
    // call gets the stored code and retries nothing.
    bool businessCodeStored = false;
    int firstResult = kStarted;
};

StartState& State() {
    static StartState state;
    return state;
}

int Start(const std::string& businessCode) {
    if (!Md5LibInit()) {
        OutputDebugStringA("QueltSDK: MD5LibInit failed\n");
        return kMd5Missing;
    }
    if (IsUploadDisabled(businessCode)) {
        OutputDebugStringA("QueltSDK: Upload is false\n");
        return kUploadRefused;
    }
    Settings settings = LoadSettings();
    for (const std::string& source : settings.sources)
        OutputDebugStringA(("QueltSDK: settings from " + source + "\n").c_str());
    // A missing host is only reported; the start goes on and can still return kStarted.
    if (settings.telemetryHost.empty())
        OutputDebugStringA("QueltSDK: TelemetryHost is not set; reports cannot be delivered\n");
    if (!HL::CHttpClientManager::Instance().Startup(Utf8ToWide(settings.caFile))) {
        OutputDebugStringA("QueltSDK: HttpLibInit failed\n");
        return kHttpFailed;
    }
    // The target is set before reporting is switched on, so no report is let through without an
    // address to go to.
    SetReportTarget(settings.ServiceBase(), settings.accessToken);
    SetReporting(true);
    InitBasicInfo(settings.accessToken);
    RequestUploadPermission(settings.ServiceBase(), businessCode, settings.accessToken);
    return kStarted;
}

}  // namespace

int StartLibrary(const char* businessCode) {
    OutputDebugStringA("QueltSDK: QueltInit\n");
    StartState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.businessCodeStored) {
        OutputDebugStringA("QueltSDK: businessCode exists\n");
        return state.firstResult;
    }
    state.businessCodeStored = true;
    // Should the start itself fail unexpectedly (an exception), later calls still see a failure.
    state.firstResult = kHttpFailed;
    std::string code = AnsiToUtf8(businessCode);
    BasicInfo::Instance().Update([&](BasicInfoValues& values) { values.businessCode = code; });
    state.firstResult = Start(code);
    return state.firstResult;
}

}  // namespace quelt
