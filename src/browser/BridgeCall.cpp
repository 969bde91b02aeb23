/*
 * Helpers for the natives that pages call: the Answer methods put a C++ value into the call's
 * return value, pagearg reads a page's arguments, and pagemsg passes a message to the main window.
 * Each Answer returns true, so a handler can end with `return Answer(x);`. The readers accept a
 * null argument and give an empty or absent value for it.
 */
#include "browser/BridgeCall.h"

#include "browser/PageJson.h"
#include "core/GlobalData.h"
#include "core/Log.h"

HWND BridgeCall::Host() const {
    return gdata::GlobalData::getInstance().getBrowserWindow(browserId);
}

bool BridgeCall::Answer(bool value) {
    retval = CefV8Value::CreateBool(value);
    return true;
}

bool BridgeCall::Answer(int32_t value) {
    retval = CefV8Value::CreateInt(value);
    return true;
}

bool BridgeCall::Answer(const std::wstring& value) {
    retval = CefV8Value::CreateString(CefString(value));
    return true;
}

bool BridgeCall::AnswerUtf8(const std::string& value) {
    retval = CefV8Value::CreateString(CefString(value));
    return true;
}

namespace pagearg {

std::wstring Text(const CefRefPtr<CefV8Value>& value) {
    return value ? value->GetStringValue().ToWString() : std::wstring();
}

std::string Utf8(const CefRefPtr<CefV8Value>& value) {
    return value ? value->GetStringValue().ToString() : std::string();
}

std::optional<unsigned int> UserId(const CefRefPtr<CefV8Value>& value) {
    if (!value)
        return std::nullopt;
    if (value->IsString())  // kept in 32 bits, as the page's ids are
        return static_cast<unsigned int>(pagejson::LeadingDecimal(value->GetStringValue().ToString()));
    if (value->IsUInt())
        return value->GetUIntValue();
    // A negative number keeps its 32 bits: -1 becomes 4294967295.
    if (value->IsInt())
        return static_cast<unsigned int>(value->GetIntValue());
    return std::nullopt;
}

// Unlike UserId this converts no strings: "1" gives no value. An unsigned value above 2147483647
// wraps, so 4294967295 comes out as -1.
std::optional<int32_t> Type(const CefRefPtr<CefV8Value>& value) {
    if (value && value->IsUInt())
        return static_cast<int32_t>(value->GetUIntValue());
    if (value && value->IsInt())
        return value->GetIntValue();
    return std::nullopt;
}

bool Flag(const CefRefPtr<CefV8Value>& value) {
    return value && value->GetBoolValue();
}

}  // namespace pagearg

namespace pagemsg {

bool Post(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND mainWindow = gdata::GlobalData::getInstance().getMainWnd();
    // On false nothing was queued, so anything that wParam or lParam points to still belongs to
    // the caller.
    if (mainWindow && PostMessageW(mainWindow, message, wParam, lParam))
        return true;
    LOGW << "page object: message " << message << " not posted, no main window";
    return false;
}

LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND mainWindow = gdata::GlobalData::getInstance().getMainWnd();
    if (!mainWindow) {
        LOGW << "page object: message " << message << " not sent, no main window";
        // A window procedure may also answer 0, so the caller cannot tell that from a missing
        // window.
        return 0;
    }
    // Blocks until the main window has handled the message, whereas Post returns at once.
    return SendMessageW(mainWindow, message, wParam, lParam);
}

}  // namespace pagemsg
