#pragma once
// The user's HTTP proxy as the stored proxy row describes it: a copy that nothing keeps up
// to date. A default record is disabled with four empty texts.

#include <string>

struct ProxySettings {
    bool enabled = false;
    std::wstring host;      // host name or address
    std::wstring port;      // as stored; users convert it
    std::wstring userName;  // credentials are used only when both are set
    std::wstring password;
};
