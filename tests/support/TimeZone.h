#pragma once
// Sets the process's time zone (TZ) for one scope and back to the system's after it. For
// tests of local-time rules; the process's threads all see the change.

#include <cstdlib>
#include <ctime>

namespace testsupport {

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* name) {
        setenv("TZ", name, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;
};

}  // namespace testsupport
