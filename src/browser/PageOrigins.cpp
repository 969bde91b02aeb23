/*
 * Decides whether a script context's page may use the bridge. Allows first brings the rules up to
 * date with the signed-in user, then looks for a kept verdict, and only then has AllowsUrl compare
 * the frame's URL with the host set. Page URLs and configured hosts go through the same Split, so
 * both sides are compared in one lower-case form, with the port normalised.
 */
#include "browser/PageOrigins.h"

#include <Poco/String.h>
#include <Poco/URI.h>

#include "core/Endpoints.h"
#include "core/GlobalData.h"
#include "core/Settings.h"
#include "core/Text.h"

namespace {

// The parts of a URL, or of a bare "host[:port]" read as https. `port` is the one written,
// 0 for none; `defaultPort` the scheme's own.
struct Parts {
    std::string scheme;
    std::string host;
    unsigned short port = 0;
    unsigned short defaultPort = 0;
};

bool Split(const std::string& text, Parts& parts) {
    try {
        Poco::URI uri(text.find("://") == std::string::npos ? "https://" + text : text);
        parts.scheme = Poco::toLower(uri.getScheme());
        parts.host = Poco::toLower(uri.getHost());
        parts.port = uri.getSpecifiedPort();
        // Poco knows the default ports, so a dummy URL of the same scheme yields it: 443 for
        // https.
        parts.defaultPort = Poco::URI(parts.scheme + "://x").getPort();
        return !parts.host.empty();
    } catch (...) {
        return false;
    }
}

}  // namespace

bool PageOrigins::Allows(const CefRefPtr<CefV8Context>& context) {
    std::shared_ptr<const LoginUserInfo> user = gdata::GlobalData::getInstance().getLoginInfo();
    // Users are compared by pointer. As user_ keeps the old object alive, a new one cannot reuse
    // its address and pass for it.
    if (!rulesRead_ || user != user_)
        ReadRulesFor(user);
    // The kept reference likewise stops a released context's address from matching another one;
    // empty slots are skipped.
    for (const Verdict& verdict : verdicts_)
        if (verdict.context && verdict.context.get() == context.get())
            return verdict.allowed;
    CefRefPtr<CefFrame> frame = context->GetFrame();
    const bool allowed = frame && AllowsUrl(frame->GetURL().ToWString());
    // The slots form a ring: after the eighth verdict the index returns to 0 and the oldest is
    // overwritten. A refusal, also one for want of a frame, is kept like a permission.
    verdicts_[nextVerdict_] = Verdict{context, allowed};
    nextVerdict_ = (nextVerdict_ + 1) % verdicts_.size();
    return allowed;
}

bool PageOrigins::AllowsUrl(const std::wstring& url) {
    if (!rulesRead_)
        ReadRulesFor(gdata::GlobalData::getInstance().getLoginInfo());
    Parts page;
    // Split would read text without a scheme as an https host, so such a URL is refused
    // beforehand.
    if (url.find(L"://") == std::wstring::npos || !Split(WideToUtf8(url), page))
        return false;
    if (page.scheme != "https" && page.scheme != baseScheme_)
        return false;
    // An https page on port 443, written or not, matches an entry stored with 443 or 0; one on
    // port 8443 matches only an entry with 8443.
    const unsigned short port = page.port ? page.port : page.defaultPort;
    // A host written without a port matches the page scheme's own port.
    return hosts_.count(Host(page.host, port)) > 0 ||
           (port == page.defaultPort && hosts_.count(Host(page.host, 0)) > 0);
}

std::wstring PageOrigins::OriginOf(const std::wstring& url) {
    Parts parts;
    if (url.find(L"://") == std::wstring::npos || !Split(WideToUtf8(url), parts))
        return std::wstring();
    std::string origin = parts.scheme + "://" + parts.host;
    if (parts.port && parts.port != parts.defaultPort)
        origin += ":" + std::to_string(parts.port);
    return Utf8ToWide(origin);
}

// Clearing the verdicts also releases their contexts. If the web base does not parse, https is the
// only scheme accepted.
void PageOrigins::ReadRulesFor(const std::shared_ptr<const LoginUserInfo>& user) {
    rulesRead_ = true;
    user_ = user;
    hosts_.clear();
    for (Verdict& verdict : verdicts_)
        verdict = Verdict{};
    Parts base;
    baseScheme_ = Split(WideToUtf8(GetDefaultEndpoints().AppBaseUrl), base) ? base.scheme : "https";
    AddHost(WideToUtf8(GetDefaultEndpoints().AppBaseUrl));
    if (user)
        AddHost(WideToUtf8(user->H5Domain));
    for (const std::string& entry : SplitStringA(settings::Get(settings::key::kPagesAllowedHosts), ","))
        AddHost(entry);
}

// Blank or unparsable entries are skipped. A default port is stored as 0, so "host:443" and "host"
// are one entry, while "host:8443" keeps its port. The entry's scheme is not stored.
void PageOrigins::AddHost(const std::string& entry) {
    Parts parts;
    const std::string trimmed = Poco::trim(entry);
    if (!trimmed.empty() && Split(trimmed, parts))
        hosts_.insert(Host(parts.host, parts.port == parts.defaultPort ? 0 : parts.port));
}
