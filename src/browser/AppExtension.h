#pragma once
// The extension that defines the page object `app` in every page: its name and its script,
// which gives `app` one member per native function of the page bridge (CCEFV8HandlerEx).

extern const char kAppExtensionName[];  // "v8/app"

// The extension's script (ASCII).
const char* AppExtensionScript();
