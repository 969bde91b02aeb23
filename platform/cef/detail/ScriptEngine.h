#pragma once
// One page's script engine (a duktape heap): the page's global objects (window, console,
// alert/confirm/prompt, location, document, navigator, open), the extensions' native
// functions, and the running of code. What the page asks of its browser goes to the PageHost.
// Renderer thread only.
//
// Page script never unwinds through C++ code: every engine call that can throw runs in a
// protected call, and values cross as copies (CefV8Value), so the page's errors, getters and
// running out of memory (each heap has a cap) come back as errors, not crashes.

#include <functional>
#include <string>

#include "cef/V8.h"

struct duk_hthread;

namespace cef::detail {

class PageHost {
public:
    virtual void Console(cef_log_severity_t level, const std::wstring& message, const std::wstring& source,
                         int line) = 0;
    // Alert, confirm or prompt; waits for the answer. The prompt's text in `input`.
    virtual bool Dialog(JSDialogType type, const std::wstring& message, const std::wstring& defaultText,
                        std::wstring& input) = 0;
    virtual void Navigate(const std::wstring& url) = 0;
    virtual void Reload() = 0;
    virtual void OpenWindow(const std::wstring& url, const std::wstring& name) = 0;
    virtual std::wstring Location() = 0;
    // A native function (see ExtensionRegistry); true when its handler took the call.
    virtual bool CallNative(int functionId, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval,
                            std::wstring& exception) = 0;

protected:
    ~PageHost() = default;
};

struct PageSetup {
    std::string url;
    std::string title;
    std::string userAgent;
    std::string language;
};

class ScriptEngine {
public:
    ScriptEngine(PageHost& host, const PageSetup& setup);
    ~ScriptEngine();
    ScriptEngine(const ScriptEngine&) = delete;
    ScriptEngine& operator=(const ScriptEngine&) = delete;

    // False when the heap could not be made or the page objects not installed.
    bool Ok() const { return ok_; }

    struct Result {
        bool ok = false;
        CefRefPtr<CefV8Value> value;  // the completion value (when asked for)
        std::wstring error;           // "ReferenceError: ..." when not ok
        int line = 0;
    };
    // Runs `code` (UTF-8) as a program of the page; `startLine` is the line of its first line
    // (0 or 1 for none), so error lines match the document.
    Result Run(const std::string& code, const std::string& source, int startLine, bool wantValue);

    // An extension's code with each "native function Name();" (which may name parameters,
    // "native function Name(a, b);") turned into a binding of the
    // native function `idFor(Name)` returns (-1: the declaration stays and fails as it would).
    static std::string TranslateExtension(const std::string& code,
                                          const std::function<int(const std::string&)>& idFor);

    PageHost& Host() { return host_; }

private:
    PageHost& host_;
    duk_hthread* context_ = nullptr;
    bool ok_ = false;
};

}  // namespace cef::detail
