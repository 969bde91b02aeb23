#pragma once
// An ordered, process-wide record of the platform calls that mark a program's life cycle
// (a named mutex released, COM released, the meeting engine cleaned up, a program started),
// so tests can check the order of start-up and shut-down. Stand-ins append; tests read it
// through win32/testing/PlatformTrace.h. Thread-safe and cheap.

#include <string>

namespace win32 {

void RecordPlatformCall(std::string call);

}  // namespace win32
