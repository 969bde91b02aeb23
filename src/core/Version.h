#pragma once
// The client's version, as the build names it (the project version in CMakeLists.txt).

inline constexpr char kAppVersion[] = HALVO_APP_VERSION;
