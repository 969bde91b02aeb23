#pragma once
// CefTime: a point in time as the library hands dates across, seconds since 1970-01-01 UTC
// with a fraction. A plain value.

#include <cmath>
#include <ctime>

class CefTime {
public:
    CefTime() = default;
    explicit CefTime(double seconds) { SetDoubleT(seconds); }

    void SetDoubleT(double seconds) { seconds_ = seconds; }
    // The time as it was set (NaN for an invalid date).
    double GetDoubleT() const { return seconds_; }
    // Whole seconds, truncated; 0 for an invalid date.
    time_t GetTimeT() const {
        return std::isfinite(seconds_) ? static_cast<time_t>(std::trunc(seconds_)) : 0;
    }
    void SetTimeT(time_t seconds) { seconds_ = static_cast<double>(seconds); }

private:
    double seconds_ = 0.0;
};
