// Arbitrary launch links through parseAutoJoinMeetingParam: it may not crash or throw, it
// answers one of the three link modes, and the mode agrees with what it read.
#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/AutoJoinLink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool prepared = [] {
        setenv("HALVO_SETTINGS", "/nonexistent/halvo-fuzz/settings.ini", 1);  // the compiled defaults
        spdlog::set_default_logger(
            std::make_shared<spdlog::logger>("fuzz", std::make_shared<spdlog::sinks::null_sink_mt>()));
        return true;
    }();
    (void)prepared;
    const std::string link(reinterpret_cast<const char*>(data), size);
    for (const std::string& candidate : {link, "--url=orsen://halvo.example/?" + link}) {
        AutoJoinParam param;
        int mode = parseAutoJoinMeetingParam(candidate, param);
        if (mode != 0 && mode != 1 && mode != 3)
            std::abort();
        if ((mode == 1) == param.Vak.empty())  // a login key read, and only then
            std::abort();
        if (mode == 3 && param.MeetingNo != -1)
            std::abort();
        if (param.Vak.find('=') != std::string::npos || param.Password.find('&') != std::string::npos)
            std::abort();
    }
    return 0;
}
