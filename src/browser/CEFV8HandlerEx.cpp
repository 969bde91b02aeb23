#include "browser/CEFV8HandlerEx.h"

bool CCEFV8HandlerEx::Execute(const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&,
                              CefRefPtr<CefV8Value>&, CefString&) {
    return false;
}
