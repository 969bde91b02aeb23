#pragma once
// The texts of one user-interface language, read from its XML language file: every
// element from the root's first "Item" child on (following siblings of any name) gives
// its "key" attribute the text of its "value" attribute. In a value \\, \n, \r and \t
// stand for a backslash, a line feed, a carriage return and a tab; any other backslash
// stays. Filled on one thread before others read it; reading is then safe anywhere.

#include <map>
#include <string>

class LanguageTable {
public:
    // Adds the file's texts (a later element of the same key wins). A file that is missing
    // or not well-formed adds nothing; an element without a key or value, or whose value
    // is not UTF-8, is skipped with a log line; so is a file that is not a regular one or
    // holds more than 4 MiB. `path` is UTF-8.
    void Load(const std::string& path);

    // The text of `key`; "" when there is none.
    std::wstring Lookup(const std::string& key) const;

    void Clear() { texts_.clear(); }

private:
    std::map<std::string, std::wstring> texts_;
};
