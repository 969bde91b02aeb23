#pragma once
// The library's settings: where the telemetry service is and how to authenticate to it.
//
// Read once, by the first QueltInit, in this order (a later source overrides an earlier one
// key by key):
//   1. the built-in defaults (port 20080, nothing else);
//   2. "QueltSDK.ini" in the folder of the loaded libQueltSDK.so;
//   3. the file named by the environment variable QUELTSDK_SETTINGS.
// A missing file is skipped; so is one that is not a regular file or holds more than 1 MiB,
// with a line on the debugger output. Lines are "Key = Value"; keys are case-insensitive, lines
// starting with '#' or ';' and [section] lines are ignored. Keys:
//   TelemetryHost   host name or address of the telemetry service (no default)
//   TelemetryPort   its HTTPS port (default 20080)
//   AccessToken     the service's access token (header and record member "token")
//   CaFile          a PEM file of CAs trusted besides the system store; a relative path is
//                   taken from the folder of the file that names it
// The token is never written to the debugger output.

#include <string>
#include <vector>

namespace quelt {

struct Settings {
    std::string telemetryHost;
    unsigned telemetryPort = 20080;
    std::string accessToken;
    std::string caFile;
    std::vector<std::string> sources;  // the files that were read, in order

    // "https://host:port", the base of the switch query and the report paths.
    std::string ServiceBase() const;
};

Settings LoadSettings();

// Applies one file on top of `settings`; false when it cannot be read.
bool ApplySettingsFile(const std::string& path, Settings& settings);

}  // namespace quelt
