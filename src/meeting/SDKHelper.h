#pragma once
// Starting and ending the meeting engine: Init once at process start, on the main thread
// (the engine posts its events to the thread that started it), CleanUp once at process end.

#include <string>

namespace CSDKHelper {

// What the engine is started with for a user-interface language ("zh-CN", "zh-TW", "en-US").
struct EngineStartup {
    std::wstring webDomain;     // the meeting service's web domain (setting Meeting.WebDomain)
    std::wstring brandingName;  // the product name the engine's windows show
    int languageId = 0;         // the engine's language: en-US 1, zh-TW 3, any other 2
};
EngineStartup StartupFor(const std::string& language);

// Initialises the engine for the user-interface language; false (and a log line with the
// engine's code) when it refuses.
bool Init();
bool CleanUp();

}  // namespace CSDKHelper
