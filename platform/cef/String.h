#pragma once
// CefString: the library's text, wide characters (UTF-32 here). It is made from wide text or
// from UTF-8 narrow text, and gives both back; text that is not valid UTF-8 is read with
// U+FFFD in place of each bad sequence. A plain value: copy it freely, one thread at a time.

#include <string>
#include <string_view>

class CefString {
public:
    CefString() = default;
    CefString(const wchar_t* text) : text_(text ? text : L"") {}
    CefString(std::wstring text) : text_(std::move(text)) {}
    CefString(std::wstring_view text) : text_(text) {}
    CefString(const char* utf8);
    CefString(const std::string& utf8);

    const std::wstring& ToWString() const { return text_; }
    std::string ToString() const;  // UTF-8
    const wchar_t* c_str() const { return text_.c_str(); }
    size_t length() const { return text_.length(); }
    size_t size() const { return text_.size(); }
    bool empty() const { return text_.empty(); }
    void clear() { text_.clear(); }

    friend bool operator==(const CefString& a, const CefString& b) { return a.text_ == b.text_; }
    friend bool operator!=(const CefString& a, const CefString& b) { return a.text_ != b.text_; }
    friend bool operator<(const CefString& a, const CefString& b) { return a.text_ < b.text_; }

private:
    std::wstring text_;
};
