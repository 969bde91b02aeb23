/*
 * Walks the text once from one '<' to the next and picks out titles, inline scripts and inner
 * frames. For a tag it knows, ScanHtml has Attributes read up to the closing '>' and then, for a
 * title or script, takes the text up to the closing tag as content. The scan position moves past
 * that content, so markup inside a script's strings is not mistaken for tags. An unfinished
 * comment or start tag ends the scan, and what was found before it is kept.
 */
#include "cef/detail/HtmlScan.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace cef::detail {
namespace {

char Lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// The position of `needle` (lower case) at or after `from`, ignoring case; npos when none.
size_t FindNoCase(const std::string& text, const std::string& needle, size_t from) {
    // The start is capped at the text's size so the iterator cannot pass the end. Only the text is
    // lowered, which is why the needle must already be lower case.
    auto it = std::search(text.begin() + static_cast<std::ptrdiff_t>(std::min(from, text.size())), text.end(),
                          needle.begin(), needle.end(), [](char a, char b) { return Lower(a) == b; });
    return it == text.end() ? std::string::npos : static_cast<size_t>(it - text.begin());
}

std::string DecodeEntities(const std::string& text) {
    static const std::pair<const char*, const char*> kEntities[] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&apos;", "'"}};
    std::string out;
    // One pass, and replaced text is not read again: "&amp;lt;" becomes "&lt;", not "<". An
    // unknown entity is copied as written.
    for (size_t i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == '&') {
            for (const auto& [entity, character] : kEntities) {
                if (text.compare(i, std::char_traits<char>::length(entity), entity) == 0) {
                    out += character;
                    i += std::char_traits<char>::length(entity);
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            out += text[i++];
    }
    return out;
}

// The attributes of a start tag whose name ends at `from`; `end` receives the position after
// its '>' (npos when the tag does not end).
std::map<std::string, std::string> Attributes(const std::string& html, size_t from, size_t& end) {
    std::map<std::string, std::string> attributes;
    size_t i = from;
    auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (i < html.size()) {
        while (i < html.size() && (space(html[i]) || html[i] == '/'))
            ++i;
        if (i >= html.size())
            break;
        if (html[i] == '>') {
            end = i + 1;
            return attributes;
        }
        size_t nameStart = i;
        // A stray '=' leaves the name empty; its value is still consumed below, so the loop moves
        // on, and the nameless pair is dropped.
        while (i < html.size() && !space(html[i]) && html[i] != '=' && html[i] != '>' && html[i] != '/')
            ++i;
        std::string name = html.substr(nameStart, i - nameStart);
        std::transform(name.begin(), name.end(), name.begin(), Lower);
        while (i < html.size() && space(html[i]))
            ++i;
        std::string value;
        if (i < html.size() && html[i] == '=') {
            ++i;
            while (i < html.size() && space(html[i]))
                ++i;
            if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
                const char quote = html[i++];
                size_t close = html.find(quote, i);
                // A quote that never closes leaves the tag without an end, so `end` becomes npos.
                if (close == std::string::npos)
                    break;
                value = html.substr(i, close - i);
                i = close + 1;
            } else {
                size_t valueStart = i;
                // A slash does not end an unquoted value, so src=a/b.html> gives "a/b.html".
                while (i < html.size() && !space(html[i]) && html[i] != '>')
                    ++i;
                value = html.substr(valueStart, i - valueStart);
            }
        }
        // emplace keeps the first of repeated attributes. A bare name such as "async" is stored
        // with an empty value.
        if (!name.empty())
            attributes.emplace(name, DecodeEntities(value));
    }
    end = std::string::npos;
    return attributes;
}

bool IsScriptType(const std::string& type) {
    std::string lower = type;
    std::transform(lower.begin(), lower.end(), lower.begin(), Lower);
    // A missing type reaches this as an empty string and counts as script. The comparison is with
    // the whole value, so "module" is left out.
    return lower.empty() || lower == "text/javascript" || lower == "application/javascript" ||
           lower == "application/x-javascript" || lower == "text/ecmascript";
}

// Keeps longer names apart: "<iframes" is not taken for "<iframe". The end of the text also ends a
// name.
bool TagNameEnds(const std::string& html, size_t at) {
    return at >= html.size() || std::isspace(static_cast<unsigned char>(html[at])) || html[at] == '>' ||
           html[at] == '/';
}

}  // namespace

HtmlFacts ScanHtml(const std::string& html) {
    HtmlFacts facts;
    size_t i = 0;
    size_t counted = 0;  // line breaks are counted up to here
    int line = 1;
    while ((i = html.find('<', i)) != std::string::npos) {
        if (html.compare(i, 4, "<!--") == 0) {
            size_t close = html.find("-->", i + 4);
            if (close == std::string::npos)
                break;
            i = close + 3;
            continue;
        }
        // A match at exactly `i` makes the search a test of whether the tag starts here.
        const bool script = FindNoCase(html, "<script", i) == i && TagNameEnds(html, i + 7);
        const bool frame = FindNoCase(html, "<iframe", i) == i && TagNameEnds(html, i + 7);
        const bool title = FindNoCase(html, "<title", i) == i && TagNameEnds(html, i + 6);
        if (!script && !frame && !title) {
            ++i;
            continue;
        }
        size_t end = std::string::npos;
        auto attributes = Attributes(html, i + (title ? 6 : 7), end);
        if (end == std::string::npos)
            break;
        if (frame) {
            facts.frames.push_back(HtmlFrame{attributes["src"], attributes["name"]});
            i = end;
            continue;
        }
        const std::string closing = script ? "</script" : "</title";
        size_t close = FindNoCase(html, closing, end);
        // Without a closing tag the content runs to the end of the text, and the scan ends after
        // it.
        if (close == std::string::npos)
            close = html.size();
        std::string content = html.substr(end, close - end);
        if (title && facts.title.empty()) {
            facts.title = DecodeEntities(content);
        } else if (script && attributes.count("src") == 0 && IsScriptType(attributes["type"])) {
            line += static_cast<int>(std::count(html.begin() + static_cast<std::ptrdiff_t>(counted),
                                                html.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
            counted = end;
            facts.scripts.push_back(HtmlScript{content, line});
        }
        i = close;
    }
    return facts;
}

}  // namespace cef::detail
