#pragma once
// The library's rich-text markup in label texts: "{f 2}" font, "{c #0000ff}" colour,
// "{b}", "{i}", "{u}", "{a url}...{/a}" a link, "{n}" a line break, each closed by
// "{/x}". Parsing gives the text as shown and its links. Pure functions, any thread.

#include <string>
#include <vector>

namespace DuiLib {

struct MarkupLink {
    std::wstring url;
    size_t start = 0;   // offset of the link's first shown character in the plain text
    size_t length = 0;  // shown characters
};

struct ParsedMarkup {
    std::wstring plainText;
    std::vector<MarkupLink> links;
};

ParsedMarkup ParseMarkup(const std::wstring& text);

}  // namespace DuiLib
