/*
 * Answers module and export lookups from an in-process table instead of loading libraries. A
 * module handle is the address of its table entry, which GetProcAddress matches against the
 * entries to reach the exports. Both lookups hold the table's mutex and set the last error only on
 * failure.
 */
#include <algorithm>
#include <cctype>

#include "winbase/LoaderTable.h"

namespace winbase {

namespace {

// Built when the library loads; its entries never change except through the test control.
struct LoadedModules {
    LoadedModules() { RegisterNtdllMd5(table); }
    ModuleTable table;
} g_modules;

}  // namespace

ModuleTable& Modules() {
    return g_modules.table;
}

}  // namespace winbase

HMODULE GetModuleHandleA(LPCSTR moduleName) {
    if (!moduleName) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    std::string key(moduleName);
    // Table keys are lower case, so "NTDLL.DLL" finds "ntdll.dll". No extension is added: "ntdll"
    // alone is not found.
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    winbase::ModuleTable& table = winbase::Modules();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.modules.find(key);
    if (found == table.modules.end()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // Map nodes do not move when others are added, so the handle stays good as long as the entry
    // exists.
    return reinterpret_cast<HMODULE>(&found->second);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
    if (!module || !procName) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    winbase::ModuleTable& table = winbase::Modules();
    std::lock_guard<std::mutex> lock(table.mutex);
    for (auto& [name, entry] : table.modules) {
        // The handle is only compared, not dereferenced, so an unknown one ends in the error
        // below. Export names, unlike module names, match by exact case.
        if (reinterpret_cast<HMODULE>(&entry) != module)
            continue;
        auto found = entry.exports.find(procName);
        if (found == entry.exports.end())
            break;
        return found->second;
    }
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}
