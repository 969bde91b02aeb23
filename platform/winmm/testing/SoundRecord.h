#pragma once
// Test view of the PlaySound stand-in: every call in order, and what plays now. The record
// is process-wide until ClearSoundRecord(). For tests only.

#include <optional>
#include <string>
#include <vector>

#include "winmm/MmSystem.h"

namespace winmm::testing {

struct PlaySoundCall {
    bool stop = false;    // a null sound
    int resourceId = -1;  // a numbered resource, else -1
    std::wstring name;    // a file, alias or named resource
    HMODULE module = nullptr;
    DWORD flags = 0;
    BOOL result = FALSE;
};

std::vector<PlaySoundCall> PlaySoundCalls();
// The call whose sound plays now (an asynchronous sound not stopped or replaced since).
std::optional<PlaySoundCall> PlayingSound();
void ClearSoundRecord();

}  // namespace winmm::testing
