#pragma once
// Test control: hides one export of a stand-in module, as if the system's library lacked it,
// until the returned guard goes out of scope.

#include <string>

#include "winbase/WinBase.h"

namespace winbase::testing {

class HiddenExport {
public:
    HiddenExport(const std::string& module, const std::string& name);
    ~HiddenExport();
    HiddenExport(const HiddenExport&) = delete;
    HiddenExport& operator=(const HiddenExport&) = delete;

private:
    std::string module_;
    std::string name_;
    FARPROC saved_ = nullptr;
};

}  // namespace winbase::testing
