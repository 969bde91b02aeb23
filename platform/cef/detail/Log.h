#pragma once
// The runtime's own log lines (through the process's default logger), kept to the severity
// CefSettings::log_severity names. Thread-safe.

#include <string>

#include "cef/Types.h"

namespace cef::detail {

void SetLogSeverity(cef_log_severity_t severity);
void Log(cef_log_severity_t severity, const std::string& text);

}  // namespace cef::detail
