#pragma once
// The library's start (QueltInit): stores the business code, looks up MD5, honours the
// upload marker, starts the HTTP client, switches reporting on, fills the basic info and
// asks the service's upload switch. Only the first call starts anything; every later call
// returns the first call's result. Thread-safe: concurrent calls wait for the first.

namespace quelt {

constexpr int kStarted = 0;
constexpr int kMd5Missing = 1;
constexpr int kUploadRefused = 2;
constexpr int kHttpFailed = 3;

int StartLibrary(const char* businessCode);

}  // namespace quelt
