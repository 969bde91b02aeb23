// The page object's dispatch under any call a page can make: function names (the bridge's own
// and any other text) with argument lists of any length and any kinds, from a service page and
// from a page of another origin. Calls go through a page's script (app's members and raw's,
// which pass their arguments as they come) or, for names no extension declares, straight to
// the bridge inside the page's script context, as the runtime calls it. No call may crash,
// and no call from the other origin may reach the main window.
//
// Input: a sequence of calls, each
//   [how] bit 0: the foreign page; bit 1: straight to the bridge; bit 2: through app, not raw
//   [name] an index into the bridge's names, or (bit 7 set, straight calls only) a length
//          (bits 0-4) followed by that many bytes of name text
//   [count] the argument count (0-5), then each argument: [kind] [payload]

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "browser/PageRuntime.h"
#include "core/JsStringLiteral.h"
#include "core/Log.h"
#include "core/Text.h"
#include "win32/testing/ProcessRecords.h"
#include "win32/testing/Pump.h"

namespace {

using pagetest::MainWindowStandIn;

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool More() const { return at < size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    std::string Bytes(size_t count) {
        std::string bytes;
        while (count-- > 0 && More())
            bytes += static_cast<char>(Byte());
        return bytes;
    }
    uint32_t Word() {
        uint32_t word = 0;
        for (int i = 0; i < 4; ++i)
            word = word << 8 | Byte();
        return word;
    }
};

// One argument, as script text and as a native value of the same kind.
struct Argument {
    std::string script;
    CefRefPtr<CefV8Value> value;
};

Argument ReadArgument(Reader& in) {
    const uint8_t kind = in.Byte() % 10;
    switch (kind) {
        case 0:
            return {"undefined", CefV8Value::CreateUndefined()};
        case 1:
            return {"null", CefV8Value::CreateNull()};
        case 2: {
            const bool flag = in.Byte() & 1;
            return {flag ? "true" : "false", CefV8Value::CreateBool(flag)};
        }
        case 3: {
            const int32_t number = static_cast<int32_t>(in.Word());
            return {"(" + std::to_string(number) + ")", CefV8Value::CreateInt(number)};
        }
        case 4: {
            const uint32_t high = in.Word();
            const double number = static_cast<double>(high) / (1 + in.Byte()) - 1e6;
            return {"(" + std::to_string(number) + ")",
                    CefV8Value::CreateDouble(std::stod(std::to_string(number)))};
        }
        case 5:
        case 6: {
            const std::wstring text = Utf8ToWide(in.Bytes(in.Byte() % 64));
            return {WideToUtf8(QuoteJsString(text)), CefV8Value::CreateString(CefString(text))};
        }
        case 7: {
            const std::wstring text = Utf8ToWide(in.Bytes(in.Byte() % 16));
            CefRefPtr<CefV8Value> object = CefV8Value::CreateObject();
            object->SetValue(CefString("k"), CefV8Value::CreateString(CefString(text)),
                             V8_PROPERTY_ATTRIBUTE_NONE);
            return {"{k: " + WideToUtf8(QuoteJsString(text)) + "}", object};
        }
        case 8: {
            const int32_t number = static_cast<int32_t>(in.Word());
            CefRefPtr<CefV8Value> array = CefV8Value::CreateArray(1);
            array->SetValue(0, CefV8Value::CreateInt(number));
            return {"[" + std::to_string(number) + "]", array};
        }
        default: {
            const double seconds = static_cast<double>(in.Word());
            return {"new Date(" + std::to_string(static_cast<int64_t>(seconds) * 1000) + ")",
                    CefV8Value::CreateDate(CefTime(seconds))};
        }
    }
}

struct Pages {
    pagetest::PageRuntime* runtime = nullptr;
    CefRefPtr<pagetest::PageBrowser> service;
    CefRefPtr<pagetest::PageBrowser> foreign;
    std::vector<std::string> names;
};

Pages& Setup() {
    static Pages* pages = [] {
        hlog::SetThreshold(hlog::Severity::None);
        auto* made = new Pages;
        made->runtime = new pagetest::PageRuntime;  // used until the process ends
        if (!made->runtime->Start())
            std::abort();
        std::atexit([] { Setup().runtime->Stop(); });
        win32::testing::SetShellStartsPrograms(false);
        made->runtime->pages.Add("/portal.html", "<title>portal</title>");
        made->runtime->foreignPages.Add("/other.html", "<title>other</title>");
        made->service = pagetest::PageBrowser::Open(made->runtime->pages.Url("/portal.html"));
        made->foreign = pagetest::PageBrowser::Open(made->runtime->foreign.BaseUrl() + "other.html");
        if (!made->service || !made->foreign)
            std::abort();
        made->names = pagetest::PageFunctionNames();
        LoginUserInfo user;
        user.UserId = L"u-1";
        user.Token = L"token";
        user.H5Domain = L"https://vip.example";
        pagetest::Session().setLoginInfo(user);
        pagetest::Session().setBrowserWindow(made->service->Id(), MainWindowStandIn::Get().HostHandle());
        pagetest::Session().setBrowserWindow(made->foreign->Id(), MainWindowStandIn::Get().HostHandle());
        return made;
    }();
    return *pages;
}

// Calls the bridge as the runtime does for a native of that name, in the page's context.
void CallStraight(const pagetest::PageBrowser& page, const std::string& name,
                  const CefV8ValueList& arguments) {
    cef::testing::RunOn(TID_RENDERER, [&] {
        CefRefPtr<CefV8Context> context = page.Browser()->GetMainFrame()->GetV8Context();
        if (!context || !context->Enter())
            return;
        CefRefPtr<CefV8Value> retval;
        CefString exception;
        pagetest::PageApp::Bridge()->Execute(CefString(name), CefV8Value::CreateObject(), arguments, retval,
                                             exception);
        if (!exception.empty())
            std::abort();  // the bridge never throws into the page
        context->Exit();
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Pages& pages = Setup();
    MainWindowStandIn& mainWindow = MainWindowStandIn::Get();
    Reader in{data, size};
    for (int calls = 0; calls < 64 && in.More(); ++calls) {
        const uint8_t how = in.Byte();
        const bool foreign = how & 1;
        const bool straight = how & 2;
        const uint8_t pick = in.Byte();
        std::string name = pages.names[pick % pages.names.size()];
        if (straight && (pick & 0x80))
            name = in.Bytes(pick & 0x1F);
        const size_t count = in.Byte() % 6;
        std::vector<Argument> arguments;
        for (size_t i = 0; i < count; ++i)
            arguments.push_back(ReadArgument(in));

        const pagetest::PageBrowser& page = foreign ? *pages.foreign : *pages.service;
        mainWindow.inCall = true;
        if (straight) {
            CefV8ValueList values;
            for (const Argument& argument : arguments)
                values.push_back(argument.value);
            CallStraight(page, name, values);
        } else {
            std::string script = (how & 4 ? "app." : "raw.") + name + "(";
            for (size_t i = 0; i < arguments.size(); ++i)
                script += (i ? ", " : "") + arguments[i].script;
            // A page without the globals updateDataPoint reads throws; that is the page's own.
            cef::testing::Evaluate(page.Id(), "try { " + script + "); } catch (e) {}");
        }
        mainWindow.inCall = false;
        win32::testing::PumpPending();
        if (foreign && !mainWindow.Messages().empty())
            std::abort();  // a page of another origin reached the main window
        mainWindow.Messages().clear();
        pagetest::Session().resetJoinMeetingInfo2();
    }
    win32::testing::ClearProcessRecords();
    return 0;
}
