/*
 * Keeps the registered extensions and native functions in process-wide lists guarded by one mutex.
 * Add passes an extension's code through ScriptEngine::TranslateExtension, whose callback asks
 * FunctionId for a native function's number; Function later turns such a number back into its
 * handler and name. A number is an index into the natives list, so entries are only appended, and
 * stay in place until Clear drops them all together.
 */
#include "cef/detail/Extensions.h"

#include <mutex>

#include "cef/detail/ScriptEngine.h"

namespace cef::detail {
namespace {

// Numbers run from 0 to 32766; a new pair after that gets -1.
constexpr int kMaxFunctions = 0x7FFF;

struct Native {
    CefRefPtr<CefV8Handler> handler;
    CefString name;
};

struct Registry {
    std::mutex mutex;
    std::vector<Extension> extensions;
    std::vector<CefRefPtr<CefV8Handler>> extensionHandlers;
    std::vector<Native> natives;
};

Registry& State() {
    static Registry* registry = new Registry;  // used by runtime threads until the process ends
    return *registry;
}

}  // namespace

ExtensionRegistry& ExtensionRegistry::Get() {
    static ExtensionRegistry registry;
    return registry;
}

bool ExtensionRegistry::Add(const CefString& name, const CefString& code, CefRefPtr<CefV8Handler> handler) {
    if (name.empty() || code.empty())
        return false;
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        for (const Extension& extension : State().extensions)
            if (extension.name == name)
                return false;
    }
    // Translation runs with the mutex free: the callback enters FunctionId, which locks the same
    // non-recursive mutex. Without a handler, natives are bound to -1.
    std::string translated = ScriptEngine::TranslateExtension(
        code.ToString(),
        [&](const std::string& function) { return handler ? FunctionId(handler, function) : -1; });
    std::lock_guard<std::mutex> lock(State().mutex);
    State().extensions.push_back(Extension{name, std::move(translated)});
    State().extensionHandlers.push_back(handler);
    return true;
}

std::vector<Extension> ExtensionRegistry::All() const {
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().extensions;
}

int ExtensionRegistry::FunctionId(CefRefPtr<CefV8Handler> handler, const CefString& name) {
    std::lock_guard<std::mutex> lock(State().mutex);
    auto& natives = State().natives;
    // A known pair gets its old number back: one handler asked for "f", "g" and "f" again yields
    // 0, 1 and 0.
    for (size_t i = 0; i < natives.size(); ++i)
        if (natives[i].handler == handler && natives[i].name == name)
            return static_cast<int>(i);
    if (natives.size() >= kMaxFunctions)
        return -1;
    natives.push_back(Native{handler, name});
    return static_cast<int>(natives.size() - 1);
}

bool ExtensionRegistry::Function(int id, CefRefPtr<CefV8Handler>& handler, CefString& name) const {
    std::lock_guard<std::mutex> lock(State().mutex);
    const auto& natives = State().natives;
    if (id < 0 || static_cast<size_t>(id) >= natives.size())
        return false;
    handler = natives[static_cast<size_t>(id)].handler;
    name = natives[static_cast<size_t>(id)].name;
    return true;
}

bool ExtensionRegistry::HoldsHandler(const CefV8Handler* handler) const {
    std::lock_guard<std::mutex> lock(State().mutex);
    for (const auto& held : State().extensionHandlers)
        if (held.get() == handler)
            return true;
    return false;
}

void ExtensionRegistry::Clear() {
    // Declared before the lock, so it is destroyed after the unlock. References to handlers are
    // thus dropped with the mutex free, and a handler's destructor can call the registry without
    // deadlock.
    Registry fresh;
    std::lock_guard<std::mutex> lock(State().mutex);
    State().extensions.swap(fresh.extensions);
    State().extensionHandlers.swap(fresh.extensionHandlers);
    State().natives.swap(fresh.natives);
}

int NativeFunctionIdFor(const CefV8Value& function) {
    if (!function.IsFunction() || !function.GetFunctionHandler())
        return -1;
    return ExtensionRegistry::Get().FunctionId(function.GetFunctionHandler(), function.GetFunctionName());
}

}  // namespace cef::detail
