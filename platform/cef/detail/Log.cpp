/*
 * Drops lines below a process-wide severity and passes the others to spdlog.
 */
#include "cef/detail/Log.h"

#include <spdlog/spdlog.h>

#include <atomic>

namespace cef::detail {
namespace {

std::atomic<int> g_severity{LOGSEVERITY_INFO};

}  // namespace

void SetLogSeverity(cef_log_severity_t severity) {
    // The default setting means INFO, the same as the starting value.
    g_severity.store(severity == LOGSEVERITY_DEFAULT ? LOGSEVERITY_INFO : severity);
}

void Log(cef_log_severity_t severity, const std::string& text) {
    // A line at the threshold passes: with WARNING set, INFO is dropped and WARNING is written.
    if (severity < g_severity.load())
        return;
    switch (severity) {
        case LOGSEVERITY_WARNING:
            spdlog::warn("cef: {}", text);
            break;
        case LOGSEVERITY_ERROR:
        case LOGSEVERITY_FATAL:
            spdlog::error("cef: {}", text);
            break;
        default:
            spdlog::info("cef: {}", text);
            break;
    }
}

}  // namespace cef::detail
