#pragma once
// The client's single door to the telemetry library. In this client the bridge is
// switched off: every entry returns at once and reports nothing, so no telemetry leaves
// the process and no function of the library runs. Any thread; no observable state.

#include <string>

class QueltSDKHelper {
public:
    // Event status values of QueltEnd.
    static constexpr int kStatusSuccess = 1;
    static constexpr int kStatusFailure = 2;
    // Timed-process event codes: 10 (sign-in) to 21.
    static constexpr int kFirstTimedProcess = 10;
    static constexpr int kTimedProcessCount = 12;

    static QueltSDKHelper& GetInstance();

    void Init(const std::string& userName);
    void QueltBegin(int eventCode);
    void QueltEnd(int eventCode, int eventStatus, int errorCode, const std::string& errorText);
    void Exit();

    // Name of a timed process (GBK text), "" for a code outside 10 to 21.
    static std::string TimedProcessName(int eventCode);

private:
    QueltSDKHelper() = default;
};
