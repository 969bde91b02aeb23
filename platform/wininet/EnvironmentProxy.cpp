/*
 * Turns the proxy environment variables into a Poco proxy configuration. The variable for the
 * request's scheme is read first, then the host is checked against the bypass list, and only then
 * is the value taken apart: scheme, path, credentials, port and host, in that order. Nothing is
 * cached, so each call sees the current environment.
 */
#include "wininet/EnvironmentProxy.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace wininet {

namespace {

std::string Variable(const char* lower, const char* upper) {
    const char* value = std::getenv(lower);
    // A lower-case variable that is set but empty counts as unset, so the upper-case one is still
    // tried.
    if (!value || !*value)
        value = std::getenv(upper);
    return value ? value : "";
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// "example.com" (or ".example.com") matches that host and its sub-domains.
bool Matches(const std::string& host, std::string entry) {
    if (!entry.empty() && entry.front() == '.')
        entry.erase(0, 1);
    // An empty entry, as from "a,,b", would otherwise be a suffix of every host.
    if (entry.empty() || host.size() < entry.size())
        return false;
    if (host.compare(host.size() - entry.size(), entry.size(), entry) != 0)
        return false;
    // The match must begin at a label: "api.example.com" matches "example.com", but
    // "notexample.com" does not, as a "t" stands before the suffix.
    return host.size() == entry.size() || host[host.size() - entry.size() - 1] == '.';
}

bool Bypassed(const std::string& host) {
    std::string list = Lower(Variable("no_proxy", "NO_PROXY"));
    std::string wanted = Lower(host);
    size_t start = 0;
    for (;;) {
        size_t comma = list.find(',', start);
        std::string entry =
            list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // For a blank entry the search finds nothing and the erase empties it, which Matches then
        // rejects.
        entry.erase(0, entry.find_first_not_of(" \t"));
        entry.erase(entry.find_last_not_of(" \t") + 1);
        if (entry == "*" || Matches(wanted, entry))
            return true;
        if (comma == std::string::npos)
            return false;
        start = comma + 1;
    }
}

}  // namespace

Poco::Net::HTTPClientSession::ProxyConfig EnvironmentProxy(bool secure, const std::string& host) {
    Poco::Net::HTTPClientSession::ProxyConfig config;
    std::string value =
        secure ? Variable("https_proxy", "HTTPS_PROXY") : Variable("http_proxy", "HTTP_PROXY");
    if (value.empty() || Bypassed(host))
        return config;
    size_t scheme = value.find("://");
    if (scheme != std::string::npos)
        value.erase(0, scheme + 3);
    value = value.substr(0, value.find('/'));
    // The last "@" is taken, so one inside the password stays there.
    size_t at = value.rfind('@');
    if (at != std::string::npos) {
        std::string credentials = value.substr(0, at);
        value.erase(0, at + 1);
        size_t colon = credentials.find(':');
        config.username = credentials.substr(0, colon);
        if (colon != std::string::npos)
            config.password = credentials.substr(colon + 1);
    }
    size_t colon = value.rfind(':');
    bool bracketed = !value.empty() && value.front() == '[';
    // In a bracketed IPv6 address only a colon after the "]" separates a port.
    if (colon != std::string::npos && (!bracketed || value.find(']') < colon)) {
        std::string port = value.substr(colon + 1);
        value.erase(colon);
        if (!port.empty() && port.size() <= 5 && port.find_first_not_of("0123456789") == std::string::npos)
            config.port = static_cast<Poco::UInt16>(std::stoul(port));
    } else {
        // A proxy given without a port is used on port 80.
        config.port = 80;
    }
    // The brackets are dropped from the host: "[::1]:3128" gives "::1" with port 3128.
    if (bracketed && value.size() > 2 && value.back() == ']')
        value = value.substr(1, value.size() - 2);
    config.host = value;
    return config;
}

}  // namespace wininet
