#pragma once
// One call of a page function of `app` as its branch sees it: the name, the arguments, the
// calling page's browser and the window that hosts it (0 when no window registered the
// browser), and the answer it leaves. The readers below are the argument rules the page
// functions share; the posting helpers hand window work to the main window. Renderer thread,
// inside one call.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cef/V8.h"
#include "win32/Message.h"
#include "win32/Types.h"

class CCEFV8HandlerEx;

struct BridgeCall {
    const CefString& name;
    const CefV8ValueList& arguments;
    int browserId;
    CCEFV8HandlerEx& bridge;
    CefRefPtr<CefV8Value>& retval;

    // The window that hosts the calling page (looked up when a function asks).
    HWND Host() const;

    size_t Count() const { return arguments.size(); }
    const CefRefPtr<CefV8Value>& At(size_t index) const { return arguments[index]; }
    bool IsString(size_t index) const { return At(index) && At(index)->IsString(); }

    // The answers a branch gives (the page receives undefined when it sets none).
    bool Answer(bool value);
    bool Answer(int32_t value);
    bool Answer(const std::wstring& value);
    bool AnswerUtf8(const std::string& value);
};

// A branch: true when it handled the call, false to leave the page undefined.
using PageBranch = bool (*)(BridgeCall& call);

struct PageFunction {
    const wchar_t* name;
    PageBranch run;
};

namespace pagearg {

// The string value as it comes: a value of another kind reads as empty text.
std::wstring Text(const CefRefPtr<CefV8Value>& value);
std::string Utf8(const CefRefPtr<CefV8Value>& value);
// A user id: a string's leading decimal number (white space skipped, an optional sign; 0
// without digits), else an unsigned or signed integer's value; nothing for other kinds.
std::optional<unsigned int> UserId(const CefRefPtr<CefV8Value>& value);
// A type: an unsigned, else a signed integer's value; nothing for other kinds.
std::optional<int32_t> Type(const CefRefPtr<CefV8Value>& value);
// A flag, read without a type check (false for anything but true).
bool Flag(const CefRefPtr<CefV8Value>& value);

}  // namespace pagearg

namespace pagemsg {

// Posts to the main window; false (logged) when there is none or the post fails.
bool Post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// Posts with a heap payload in lParam (or wParam); the payload goes with the message, or is
// freed here when the post fails.
template <class T>
bool PostWithLParam(UINT message, WPARAM wParam, std::unique_ptr<T> payload) {
    if (!Post(message, wParam, reinterpret_cast<LPARAM>(payload.get())))
        return false;
    payload.release();
    return true;
}
template <class T>
bool PostWithWParam(UINT message, std::unique_ptr<T> payload, LPARAM lParam) {
    if (!Post(message, reinterpret_cast<WPARAM>(payload.get()), lParam))
        return false;
    payload.release();
    return true;
}

// Sends to the main window and waits for its handler; 0 when there is no main window.
LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

}  // namespace pagemsg
