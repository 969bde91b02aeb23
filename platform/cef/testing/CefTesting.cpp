/*
 * Lets tests look into the running browser runtime and drive it. Record queries go straight to the
 * recorder, while calls that touch pages or menus look up the browser and runtime first, then run
 * a closure on the owning thread through RunOn. The closures write into the caller's locals by
 * reference, which works because RunOn waits for them. When no runtime is running, lookups give
 * null, zero, false or an empty list.
 */
#include "cef/testing/CefTesting.h"

#include "cef/detail/ContextMenu.h"
#include "cef/detail/Extensions.h"
#include "cef/detail/Navigation.h"
#include "cef/detail/Records.h"
#include "cef/detail/Renderer.h"
#include "cef/detail/Runtime.h"
#include "cef/detail/V8ContextImpl.h"

namespace cef::testing {
namespace {

using cef::detail::Runtime;

// The local shared_ptr keeps the runtime alive during the lookup; an unknown id and a stopped
// runtime look the same to callers.
CefRefPtr<cef::detail::BrowserImpl> Browser(int browserId) {
    std::shared_ptr<Runtime> runtime = Runtime::Current();
    return runtime ? runtime->FindBrowser(browserId) : nullptr;
}

}  // namespace

std::vector<ExecutedScript> ExecutedScripts(int browserId) {
    return cef::detail::RecordedScripts(browserId);
}

std::vector<ConsoleMessage> ConsoleMessages(int browserId) {
    return cef::detail::RecordedConsole(browserId);
}

std::vector<std::wstring> ConsoleTexts(int browserId) {
    std::vector<std::wstring> texts;
    for (const auto& record : cef::detail::RecordedConsole(browserId))
        texts.push_back(record.message);
    return texts;
}

void ClearRecords() {
    // The qualified name is needed: a bare ClearRecords() here would find this function and
    // recurse.
    cef::detail::ClearRecords();
}

bool IsRunning() {
    return Runtime::Current() != nullptr;
}

CefRefPtr<CefBrowser> FindBrowser(int browserId) {
    return Browser(browserId).get();
}

std::vector<int> OpenBrowserIds() {
    std::vector<int> ids;
    // The pointer declared in the condition holds the runtime for the whole loop.
    if (std::shared_ptr<Runtime> runtime = Runtime::Current())
        for (const auto& browser : runtime->Browsers())
            ids.push_back(browser->GetIdentifier());
    return ids;
}

size_t ActiveDownloads() {
    std::shared_ptr<Runtime> runtime = Runtime::Current();
    return runtime ? runtime->Transfers().Count() : 0;
}

bool RunOn(cef_thread_id_t thread, const std::function<void()>& work) {
    std::shared_ptr<Runtime> runtime = Runtime::Current();
    if (!runtime)
        return false;
    // Any thread id other than TID_UI is taken to the renderer thread.
    return cef::detail::RunAndWait(thread == TID_UI ? runtime->Ui() : runtime->RendererThread(), work);
}

// Null means failure or no page; code that ran without yielding a value gives an undefined value
// instead, because Eval substitutes one.
CefRefPtr<CefV8Value> Evaluate(int browserId, const std::string& code) {
    CefRefPtr<cef::detail::BrowserImpl> browser = Browser(browserId);
    std::shared_ptr<Runtime> runtime = Runtime::Current();
    if (!browser || !runtime)
        return nullptr;
    const int64_t frameId = browser->MainFrame() ? browser->MainFrame()->Id() : 0;
    CefRefPtr<CefV8Value> value;
    // The closure uses a raw pointer, kept valid by the shared_ptr above until RunOn returns.
    Runtime* owner = runtime.get();
    RunOn(TID_RENDERER, [&] {
        // Looked up on the renderer thread because Eval refuses to run on another one.
        CefRefPtr<CefV8Context> context = owner->Pages().ContextOf(frameId).get();
        // The exception's details are dropped here; the caller sees just the null value.
        CefRefPtr<CefV8Exception> exception;
        if (context && !context->Eval(CefString(code), CefString(), 0, value, exception))
            value = nullptr;
    });
    return value;
}

std::vector<MenuItem> OpenContextMenu(int browserId, const MenuTarget& target) {
    std::vector<MenuItem> items;
    CefRefPtr<cef::detail::BrowserImpl> browser = Browser(browserId);
    if (!browser)
        return items;
    // The menu entries are copied into plain structs while still on the user-interface thread, so
    // the caller gets no reference to the model. A null model leaves the list empty.
    RunOn(TID_UI, [&] {
        cef::detail::MenuTarget shown;
        shown.typeFlags = target.typeFlags;
        shown.linkUrl = CefString(target.linkUrl);
        shown.selectionText = CefString(target.selectionText);
        CefRefPtr<CefMenuModel> model = cef::detail::ShowContextMenu(browser, shown);
        for (size_t i = 0; model && i < model->GetCount(); ++i)
            items.push_back(
                MenuItem{model->GetTypeAt(i), model->GetCommandIdAt(i), model->GetLabelAt(i).ToWString()});
    });
    return items;
}

bool ChooseContextMenuItem(int browserId, int commandId) {
    CefRefPtr<cef::detail::BrowserImpl> browser = Browser(browserId);
    std::shared_ptr<Runtime> runtime = Runtime::Current();
    if (!browser || !runtime)
        return false;
    // Stays false if the closure never runs.
    bool chosen = false;
    Runtime* owner = runtime.get();
    RunOn(TID_UI, [&] { chosen = cef::detail::ChooseContextMenuCommand(*owner, browser, commandId); });
    return chosen;
}

void ClickLink(int browserId, const std::wstring& url, WindowOpenDisposition disposition) {
    CefRefPtr<cef::detail::BrowserImpl> browser = Browser(browserId);
    std::shared_ptr<Runtime> runtime = Runtime::Current();
    if (!browser || !runtime)
        return;
    Runtime* owner = runtime.get();
    RunOn(TID_UI, [&] {
        // Fetched inside the closure, so the click acts on the main frame as it is when the
        // user-interface thread gets to it.
        CefRefPtr<cef::detail::FrameImpl> frame = browser->MainFrame();
        if (!frame)
            return;
        // The current tab navigates the existing frame as a link transition; every other
        // disposition goes through the popup request, which receives the disposition.
        if (disposition == WOD_CURRENT_TAB)
            cef::detail::Navigate(*owner, frame,
                                  cef::detail::Navigation{CefString(url), TT_LINK, true, true});
        else
            cef::detail::RequestPopup(*owner, browser, frame, CefString(url), CefString(), disposition, true);
    });
}

bool ExtensionHoldsHandler(const CefV8Handler* handler) {
    return cef::detail::ExtensionRegistry::Get().HoldsHandler(handler);
}

}  // namespace cef::testing
