#pragma once
// The registered extensions (their code already translated for the engine) and the native
// functions pages can call: each (handler, name) pair has a small number that the engine's
// function objects carry. Thread-safe; the registry keeps a reference to every handler until
// the runtime ends.

#include <string>
#include <vector>

#include "cef/V8.h"

namespace cef::detail {

struct Extension {
    CefString name;
    std::string code;  // UTF-8, natives bound
};

class ExtensionRegistry {
public:
    static ExtensionRegistry& Get();

    bool Add(const CefString& name, const CefString& code, CefRefPtr<CefV8Handler> handler);
    std::vector<Extension> All() const;

    // The number of the native function, -1 when no more fit (32767 in all).
    int FunctionId(CefRefPtr<CefV8Handler> handler, const CefString& name);
    bool Function(int id, CefRefPtr<CefV8Handler>& handler, CefString& name) const;

    // Extensions that hold a handler (for tests: the handler stays referenced).
    bool HoldsHandler(const CefV8Handler* handler) const;

    // The runtime ended: forget everything (handlers are released).
    void Clear();
};

// The native number of a function value made by CefV8Value::CreateFunction; -1 for a
// page's function.
int NativeFunctionIdFor(const CefV8Value& function);

}  // namespace cef::detail
