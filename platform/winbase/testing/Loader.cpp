/*
 * Takes one export out of the shared module table for the guard's lifetime and then puts the same
 * pointer back, each step under the table's mutex.
 */
#include "winbase/testing/Loader.h"

#include "winbase/LoaderTable.h"

namespace winbase::testing {

HiddenExport::HiddenExport(const std::string& module, const std::string& name)
    : module_(module), name_(name) {
    ModuleTable& table = Modules();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto& exports = table.modules[module_].exports;
    auto found = exports.find(name_);
    if (found != exports.end()) {
        saved_ = found->second;
        exports.erase(found);
    }
}

HiddenExport::~HiddenExport() {
    // Null when the constructor found no such export; nothing is then added.
    if (!saved_)
        return;
    ModuleTable& table = Modules();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.modules[module_].exports[name_] = saved_;
}

}  // namespace winbase::testing
