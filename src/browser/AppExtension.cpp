#include "browser/AppExtension.h"

const char kAppExtensionName[] = "v8/app";

const char* AppExtensionScript() {
    // The members and their natives come with the page bridge's functions.
    return "var app;if (!app)  app = {};(function() {})();";
}
