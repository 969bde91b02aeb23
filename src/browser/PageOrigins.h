#pragma once
// Which pages may call the page object `app`: pages whose scheme is https (or the web base's
// own scheme) on the web host, on the signed-in user's page domain (H5Domain) or on a host of
// the setting Pages.AllowedHosts; a host matches with its port (443 when none is written).
// Every other page, a foreign frame inside a service page among them, is refused.
//
// Each script context's verdict is kept, so only a context's first call reads and parses its
// URL; the hosts are read again, and the verdicts forgotten, when the signed-in user changes.
// Renderer thread only: one instance belongs to the bridge.

#include <array>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "cef/V8.h"

struct LoginUserInfo;

class PageOrigins {
public:
    bool Allows(const CefRefPtr<CefV8Context>& context);
    // The rule on one page URL, without the kept verdicts.
    bool AllowsUrl(const std::wstring& url);
    // "scheme://host[:port]" of a URL, nothing else of it; "" when it does not parse.
    static std::wstring OriginOf(const std::wstring& url);

private:
    using Host = std::pair<std::string, unsigned short>;  // lower-case host, port (0: the default)

    struct Verdict {
        CefRefPtr<CefV8Context> context;
        bool allowed = false;
    };

    void ReadRulesFor(const std::shared_ptr<const LoginUserInfo>& user);
    void AddHost(const std::string& entry);

    bool rulesRead_ = false;
    std::shared_ptr<const LoginUserInfo> user_;  // the user the rules were read for
    std::string baseScheme_;
    std::set<Host> hosts_;
    std::array<Verdict, 8> verdicts_;  // the contexts seen last, kept by reference
    size_t nextVerdict_ = 0;
};
