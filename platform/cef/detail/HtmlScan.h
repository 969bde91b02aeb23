#pragma once
// What the runtime reads of a page's HTML: its title, its inline scripts (with the line each
// starts on) and its inner frames. A tolerant scan, not a parser: comments are skipped, tag
// and attribute names compare without regard to case, scripts with a "src" or a type that is
// not script are left out. Pure functions.

#include <string>
#include <vector>

namespace cef::detail {

struct HtmlScript {
    std::string code;
    int line = 1;  // of the script's first character
};

struct HtmlFrame {
    std::string src;  // as written (entities decoded)
    std::string name;
};

struct HtmlFacts {
    std::string title;
    std::vector<HtmlScript> scripts;
    std::vector<HtmlFrame> frames;
};

HtmlFacts ScanHtml(const std::string& html);

}  // namespace cef::detail
