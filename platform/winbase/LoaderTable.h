#pragma once
// The loader's table of stand-in modules and their exports, shared by GetModuleHandleA /
// GetProcAddress and the test control surface. Guarded by its mutex.

#include <map>
#include <mutex>
#include <string>

#include "winbase/WinBase.h"

namespace winbase {

struct Module {
    std::map<std::string, FARPROC> exports;
};

struct ModuleTable {
    std::mutex mutex;
    std::map<std::string, Module> modules;  // keys in lower case
};

// The process-wide table, filled on first use and never destroyed.
ModuleTable& Modules();

void RegisterNtdllMd5(ModuleTable& table);

}  // namespace winbase
