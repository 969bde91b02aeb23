#pragma once
// The page bridge: the one native handler behind every function of the page object `app`
// (the extension "v8/app"). Execute runs on the browser's renderer thread, one call at a
// time, and answers for the page that calls (its browser and frame are the current V8
// context's). The functions themselves come with the page bridge's dispatch; until then
// every name is unhandled and the page's call yields undefined.

#include "cef/V8.h"

class CCEFV8HandlerEx : public CefV8Handler {
public:
    bool Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
                 CefRefPtr<CefV8Value>& retval, CefString& exception) override;

private:
    IMPLEMENT_REFCOUNTING(CCEFV8HandlerEx);
};
