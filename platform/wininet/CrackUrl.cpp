/*
 * Splits a URL into its components and copies the ones the caller asked for into the caller's
 * buffers. Split works on a private copy of the text and fills a Parts from left to right;
 * InternetCrackUrlW then passes each piece through Deliver, which also reports the sizes. Nothing
 * is written to the caller's structure until the whole URL has been accepted. Components are
 * passed on as written, without percent-decoding, except that the scheme is lower-cased.
 */
#include <cwchar>
#include <cwctype>
#include <string>

#include "winbase/WinBase.h"
#include "wininet/WinINet.h"

namespace {

struct Parts {
    std::wstring scheme;
    INTERNET_SCHEME schemeNumber = INTERNET_SCHEME_UNKNOWN;
    std::wstring user;
    std::wstring password;
    std::wstring host;
    INTERNET_PORT port = 0;
    std::wstring path;
    std::wstring extra;  // "?query#fragment"
};

// Returns ERROR_SUCCESS or the error to report. After an error `parts` may be half filled and must
// not be used.
DWORD Split(const std::wstring& url, Parts& parts) {
    size_t colon = url.find(L':');
    if (colon == std::wstring::npos || colon == 0)
        return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    for (size_t k = 0; k < colon; ++k) {
        wchar_t c = url[k];
        if (!(std::iswalnum(c) || c == L'+' || c == L'-' || c == L'.'))
            return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
        // Lower-cased because the table below is compared exactly, so "HTTPS" is recognised too.
        parts.scheme += static_cast<wchar_t>(std::towlower(c));
    }
    struct Known {
        const wchar_t* name;
        INTERNET_SCHEME number;
        INTERNET_PORT port;
    };
    static const Known kSchemes[] = {{L"http", INTERNET_SCHEME_HTTP, INTERNET_DEFAULT_HTTP_PORT},
                                     {L"https", INTERNET_SCHEME_HTTPS, INTERNET_DEFAULT_HTTPS_PORT},
                                     {L"ftp", INTERNET_SCHEME_FTP, 21},
                                     {L"file", INTERNET_SCHEME_FILE, 0}};
    for (const Known& known : kSchemes) {
        if (parts.scheme == known.name) {
            parts.schemeNumber = known.number;
            // The scheme's default port, which an explicit port in the authority replaces later.
            parts.port = known.port;
        }
    }
    if (parts.schemeNumber == INTERNET_SCHEME_UNKNOWN)
        return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    // With nothing after the colon this compares an empty text, so "http:" is rejected here
    // without reading past the end.
    if (url.compare(colon + 1, 2, L"//") != 0)
        return ERROR_INTERNET_INVALID_URL;

    size_t authorityStart = colon + 3;
    size_t authorityEnd = url.find_first_of(L"/?#", authorityStart);
    if (authorityEnd == std::wstring::npos)
        authorityEnd = url.size();
    std::wstring authority = url.substr(authorityStart, authorityEnd - authorityStart);
    // The last "@" ends the credentials, so a password may contain one: "a:b@c@host" gives user
    // "a", password "b@c" and host "host".
    size_t at = authority.rfind(L'@');
    if (at != std::wstring::npos) {
        std::wstring credentials = authority.substr(0, at);
        authority.erase(0, at + 1);
        size_t split = credentials.find(L':');
        parts.user = credentials.substr(0, split);
        if (split != std::wstring::npos)
            parts.password = credentials.substr(split + 1);
    }
    size_t portColon = authority.rfind(L':');
    size_t bracket = authority.rfind(L']');
    // Only a colon after the closing bracket starts a port, since an IPv6 address has colons of
    // its own. "[::1]:8080" gives host "[::1]" and port 8080; "[::1]" alone keeps the default
    // port. The brackets stay in the host.
    if (portColon != std::wstring::npos && (bracket == std::wstring::npos || bracket < portColon)) {
        std::wstring digits = authority.substr(portColon + 1);
        authority.erase(portColon);
        // The digit and length tests come before std::stoul, which would throw on text that is not
        // a number or is too large. "host:" with no digits is an error too.
        if (digits.empty() || digits.size() > 5 ||
            digits.find_first_not_of(L"0123456789") != std::wstring::npos || std::stoul(digits) > 65535)
            return ERROR_INTERNET_INVALID_URL;
        parts.port = static_cast<INTERNET_PORT>(std::stoul(digits));
    }
    parts.host = authority;
    if (parts.host.empty() && parts.schemeNumber != INTERNET_SCHEME_FILE)
        return ERROR_INTERNET_INVALID_URL;

    size_t extraStart = url.find_first_of(L"?#", authorityEnd);
    parts.path = url.substr(
        authorityEnd, extraStart == std::wstring::npos ? std::wstring::npos : extraStart - authorityEnd);
    if (extraStart != std::wstring::npos)
        parts.extra = url.substr(extraStart);
    return ERROR_SUCCESS;
}

// Copies into a component the caller asked for (length 0: not wanted).
bool Deliver(const std::wstring& value, LPWSTR buffer, DWORD& length) {
    // On entry `length` is the buffer's capacity in characters, terminator included. Success sets
    // it to the length without the terminator, failure to the capacity needed with it. "http" in a
    // buffer of 5 gives 4; a buffer of 4 gives 5 and false. A null buffer counts as too small.
    if (length == 0)
        return true;
    if (!buffer || value.size() + 1 > length) {
        length = static_cast<DWORD>(value.size() + 1);
        return false;
    }
    std::wmemcpy(buffer, value.c_str(), value.size() + 1);
    length = static_cast<DWORD>(value.size());
    return true;
}

}  // namespace

BOOL InternetCrackUrlW(LPCWSTR url, DWORD urlLength, DWORD, URL_COMPONENTSW* components) {
    if (!url || !components || components->dwStructSize != sizeof(URL_COMPONENTSW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A length of 0 means the text is null-terminated.
    std::wstring text = urlLength ? std::wstring(url, urlLength) : std::wstring(url);
    Parts parts;
    DWORD error = Split(text, parts);
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    // Without an extra-info component the query stays with the path; a fragment is never
    // part of what is sent.
    std::wstring path = parts.path;
    // For "/a?b#c" the path becomes "/a?b" here; when extra info is wanted, the path is "/a" and
    // the extra part "?b#c".
    if (components->dwExtraInfoLength == 0)
        path += parts.extra.substr(0, parts.extra.find(L'#'));
    components->nScheme = parts.schemeNumber;
    components->nPort = parts.port;
    bool fits = Deliver(parts.scheme, components->lpszScheme, components->dwSchemeLength);
    // `fits` stands last so that Deliver still runs after an earlier failure, and the caller
    // learns every needed size from one call.
    fits = Deliver(parts.host, components->lpszHostName, components->dwHostNameLength) && fits;
    fits = Deliver(parts.user, components->lpszUserName, components->dwUserNameLength) && fits;
    fits = Deliver(parts.password, components->lpszPassword, components->dwPasswordLength) && fits;
    fits = Deliver(path, components->lpszUrlPath, components->dwUrlPathLength) && fits;
    fits = Deliver(parts.extra, components->lpszExtraInfo, components->dwExtraInfoLength) && fits;
    if (!fits) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    return TRUE;
}
