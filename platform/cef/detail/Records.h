#pragma once
// What the runtime keeps for tests (cef/testing): the scripts native code gave each frame,
// and the console lines of each browser's pages, the newest 4096 of each (so a long run stays
// small). Thread-safe; kept until cleared, also after the browser closed.

#include <cstdint>
#include <string>
#include <vector>

#include "cef/Types.h"

namespace cef::detail {

struct ScriptRecord {
    int browserId = 0;
    int64_t frameId = 0;
    std::wstring frameUrl;  // the frame's URL when the script was given
    std::wstring code;
    std::wstring scriptUrl;
    int startLine = 0;
};

struct ConsoleRecord {
    int browserId = 0;
    cef_log_severity_t level = LOGSEVERITY_INFO;
    std::wstring message;
    std::wstring source;
    int line = 0;
};

void RecordScript(ScriptRecord record);
void RecordConsole(ConsoleRecord record);
std::vector<ScriptRecord> RecordedScripts(int browserId);
std::vector<ConsoleRecord> RecordedConsole(int browserId);
void ClearRecords();

}  // namespace cef::detail
