/*
 * Masks secrets in one left-to-right scan, written as templates so that narrow and wide text
 * follow the same rules. The scan copies text through to the end of a name and tests that name;
 * when a separator follows a secret one, the separator is copied and the value replaced with
 * stars. Launch links are first cut into pieces that pass through the same scan one by one.
 * Addresses and scripts take a simpler path that only truncates them.
 */
#include "core/Redact.h"

#include <algorithm>
#include <cctype>

namespace hlog {

namespace {

template <typename Char>
bool IsNameChar(Char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

template <typename Char>
bool IsHex(Char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The short words must equal the whole name, so "design" and "passenger" stay readable; the longer
// ones match anywhere, so "LoginKey" is caught by "key". Case is ignored. The narrowing cast loses
// nothing, because the scan passes in ASCII name characters only.
template <typename Char>
bool IsSecretName(std::basic_string_view<Char> name) {
    std::string lowered;
    for (Char c : name)
        lowered += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* exact : {"vak", "pass", "sign", "sig"})
        if (lowered == exact)
            return true;
    for (const char* part :
         {"pwd", "passwd", "password", "token", "key", "secret", "signature", "authorization"})
        if (lowered.find(part) != std::string::npos)
            return true;
    return false;
}

// An escape "%XX" at `pos` (URL-encoded text).
template <typename Char>
bool IsEscape(std::basic_string_view<Char> text, size_t pos) {
    return pos + 2 < text.size() && text[pos] == '%' && IsHex(text[pos + 1]) && IsHex(text[pos + 2]);
}

// The second digit may be in either case: "%3d" and "%3D" both match when `low` is 'D'.
template <typename Char>
bool IsEscapeOf(std::basic_string_view<Char> text, size_t pos, char high, char low) {
    return IsEscape(text, pos) && text[pos + 1] == high &&
           std::toupper(static_cast<unsigned char>(text[pos + 2])) == low;
}

// The length of a quote at `pos`: ", ' or \" (a quote inside a JSON string); 0 for none.
template <typename Char>
size_t QuoteAt(std::basic_string_view<Char> text, size_t pos) {
    if (pos < text.size() && (text[pos] == '"' || text[pos] == '\''))
        return 1;
    if (pos + 1 < text.size() && text[pos] == '\\' && text[pos + 1] == '"')
        return 2;
    return 0;
}

template <typename Char>
size_t SkipSpaces(std::basic_string_view<Char> text, size_t pos) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    return pos;
}

// Where an unquoted value that starts at `pos` ends.
template <typename Char>
size_t ValueEnd(std::basic_string_view<Char> text, size_t pos, bool colonForm) {
    // A value after ":" may hold spaces, as in "Authorization: Bearer abc", so a blank does not
    // stop it; in the "=" form a blank or a backslash does.
    const std::string_view stops =
        colonForm ? std::string_view("\r\n\"',;}]&") : std::string_view(" \t\r\n\"'\\&;,");
    while (pos < text.size()) {
        Char c = text[pos];
        // The range test comes first because narrowing a wide character could turn it into a stop:
        // 0x012C would become 0x2C, a comma. An encoded "&" ("%26") ends the value in both forms.
        if ((c >= 0 && c < 128 && stops.find(static_cast<char>(c)) != std::string_view::npos) ||
            IsEscapeOf(text, pos, '2', '6'))
            break;
        ++pos;
    }
    return pos;
}

// Where a quoted value that starts after the opening quote (`quote` long) at `pos` ends.
template <typename Char>
size_t QuotedEnd(std::basic_string_view<Char> text, size_t pos, Char quote, size_t quoteLength) {
    while (pos < text.size()) {
        if (quoteLength == 2 && QuoteAt(text, pos) == 2)
            return pos;
        if (quoteLength == 1 && text[pos] == quote)
            return pos;
        // After a one-character quote, a backslash takes the next character with it, so an escaped
        // quote does not end the value early. Without a closing quote the rest of the text counts
        // as the value.
        pos += quoteLength == 1 && text[pos] == '\\' && pos + 1 < text.size() ? 2 : 1;
    }
    return text.size();
}

// `toEnd`: a secret's value runs to the end of `text`, whatever it holds (a piece of a
// launch link, which its parser splits at "&" only).
template <typename Char>
std::basic_string<Char> Redact(std::basic_string_view<Char> text, bool toEnd = false) {
    std::basic_string<Char> out;
    out.reserve(text.size());
    const Char mask[] = {'*', '*', '*', 0};
    bool boundary = true;
    size_t i = 0;
    while (i < text.size()) {
        // Escapes are taken whole before the name test: in "%26vak=1" the digits would otherwise
        // join the name as "26vak", which is not an exact match for "vak".
        if (IsEscape(text, i)) {
            out.append(text.substr(i, 3));
            i += 3;
            boundary = true;
            continue;
        }
        if (!boundary || !IsNameChar(text[i])) {
            boundary = !IsNameChar(text[i]);
            out += text[i++];
            continue;
        }
        size_t end = i;
        while (end < text.size() && IsNameChar(text[end]))
            ++end;
        out.append(text.substr(i, end - i));
        boundary = false;
        bool secret = IsSecretName(text.substr(i, end - i));
        i = end;
        if (!secret)
            continue;

        // A quote right after the name closes a quoted name. Nothing past the name has been copied
        // yet, so when no separator follows, the scan goes on from the name's end and loses no
        // text.
        size_t pos = SkipSpaces(text, end + QuoteAt(text, end));
        bool colonForm = pos < text.size() && text[pos] == ':';
        if (pos < text.size() && (text[pos] == '=' || text[pos] == ':'))
            pos += 1;
        else if (IsEscapeOf(text, pos, '3', 'D'))
            pos += 3;
        else
            continue;
        pos = SkipSpaces(text, pos);
        size_t quote = toEnd ? 0 : QuoteAt(text, pos);
        size_t valueStart = pos + quote;
        size_t valueEnd = toEnd   ? text.size()
                          : quote ? QuotedEnd(text, valueStart, text[pos + quote - 1], quote)
                                  : ValueEnd(text, valueStart, colonForm);
        // In {"pwd":"ab"} the name ends at 5 and the value runs from 8 to 10; the characters
        // between go out as written, giving {"pwd":"***"}.
        out.append(text.substr(end, valueStart - end));
        // An empty value gets no stars; any other gets three, so its length does not show.
        if (valueEnd > valueStart)
            out += mask;
        // The scan resumes on the character that ended the value, so a closing quote or "&" is
        // copied as ordinary text.
        i = valueEnd;
        boundary = true;
    }
    return out;
}

// The link's pieces as its parser splits them: the part before the first "?", then the
// pairs between "&"s.
template <typename Char>
std::basic_string<Char> RedactLink(std::basic_string_view<Char> link) {
    std::basic_string<Char> out;
    out.reserve(link.size());
    size_t start = 0;
    // A search that finds nothing gives npos, which the minimum turns into the link's end.
    size_t end = std::min(link.find(Char('?')), link.size());
    while (true) {
        out += Redact(link.substr(start, end - start), true);
        if (end == link.size())
            return out;
        out += link[end];
        start = end + 1;
        // "p?a=1&pwd=x,y" is cut into "p", "a=1" and "pwd=x,y" and becomes "p?a=1&pwd=***". After
        // a trailing "&", `start` equals the size and the last piece is empty.
        end = std::min(link.find(Char('&'), start), link.size());
    }
}

// Keeps the text before the first character that occurs in `stops`, or all of it when none does.
template <typename Char>
std::basic_string<Char> CutAt(std::basic_string_view<Char> text, const char* stops) {
    for (size_t i = 0; i < text.size(); ++i)
        for (const char* stop = stops; *stop; ++stop)
            if (text[i] == static_cast<Char>(*stop))
                return std::basic_string<Char>(text.substr(0, i));
    return std::basic_string<Char>(text);
}

}  // namespace

std::string RedactUrl(std::string_view url) {
    return CutAt(url, "?#");
}

std::wstring RedactUrl(std::wstring_view url) {
    return CutAt(url, "?#");
}

std::string RedactSecrets(std::string_view text) {
    return Redact(text);
}

std::wstring RedactSecrets(std::wstring_view text) {
    return Redact(text);
}

std::string RedactLaunchLink(std::string_view link) {
    return RedactLink(link);
}

std::wstring RedactLaunchLink(std::wstring_view link) {
    return RedactLink(link);
}

// The arguments go with the bracket: "show('x')" becomes "show".
std::string ScriptForLog(std::string_view script) {
    return CutAt(script, "(");
}

std::wstring ScriptForLog(std::wstring_view script) {
    return CutAt(script, "(");
}

}  // namespace hlog
