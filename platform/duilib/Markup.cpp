/*
 * Splits brace markup into the text as shown and the links inside it, in one left-to-right pass.
 * Ordinary characters are copied, a brace pair is consumed whole, and link offsets are measured
 * against the plain text built so far.
 */
#include "duilib/Markup.h"

namespace DuiLib {

ParsedMarkup ParseMarkup(const std::wstring& text) {
    ParsedMarkup parsed;
    bool inLink = false;
    size_t i = 0;
    while (i < text.size()) {
        wchar_t ch = text[i];
        if (ch == L'{') {
            size_t close = text.find(L'}', i + 1);
            if (close == std::wstring::npos) {
                // An unclosed brace is text.
                parsed.plainText += text.substr(i);
                break;
            }
            std::wstring tag = text.substr(i + 1, close - i - 1);
            i = close + 1;
            if (tag == L"n") {
                parsed.plainText += L'\n';
            } else if (!tag.empty() && tag[0] == L'a' && (tag.size() == 1 || tag[1] == L' ')) {
                MarkupLink link;
                // In "{a x}hi{/a}" the tag is "a x", so the URL starts at offset 2; start is 0 and
                // the closing tag makes length 2. A bare "a" gives an empty URL.
                link.url = tag.size() > 2 ? tag.substr(2) : L"";
                link.start = parsed.plainText.size();
                parsed.links.push_back(link);
                inLink = true;
            } else if (tag == L"/a") {
                if (inLink) {
                    parsed.links.back().length = parsed.plainText.size() - parsed.links.back().start;
                }
                inLink = false;
            }
            // Other tags change only the looks.
            continue;
        }
        parsed.plainText += ch;
        ++i;
    }
    if (inLink) {
        parsed.links.back().length = parsed.plainText.size() - parsed.links.back().start;
    }
    return parsed;
}

}  // namespace DuiLib
