#pragma once
// The extension that defines the page object `app` in every page: its name and its script,
// which gives `app` one member per native function of the page bridge (CCEFV8HandlerEx).
// Each member declares its native and returns it called with the member's own parameters,
// e.g. app.ShowIndividualDialog = function(url) { native function ShowIndividualDialog();
// return ShowIndividualDialog(url); }. Two members differ, as the pages know them:
// updateDataPoint takes url but calls its native with the page's globals model, page, opt,
// currentTime and stayTime; ChangeUserName is assigned twice, the later one standing.

extern const char kAppExtensionName[];  // "v8/app"

// The extension's script (ASCII), made once.
const char* AppExtensionScript();
