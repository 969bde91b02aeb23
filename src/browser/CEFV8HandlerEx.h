#pragma once
// The page bridge: the one native handler behind every function of the page object `app`
// (the extension "v8/app", browser/AppExtension.h). Execute runs on the browser's renderer
// thread, one call at a time, for the page that calls (the current V8 context's browser and
// frame): it answers only pages of the service (browser/PageOrigins.h), and runs the page
// function of that name, or the subtitle or timed-process hook that bears it, which come
// before every function. Window work goes to the main window by message (core/PageMessages.h);
// nothing is ever thrown into the page.
//
// The page functions live by family in V8HandlerEx*.cpp; the hand-overs below are the steps
// some of them share. Counted; one instance serves every page.

#include <string>

#include "browser/PageOrigins.h"
#include "cef/V8.h"

class CCEFV8HandlerEx : public CefV8Handler {
public:
    bool Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
                 CefRefPtr<CefV8Value>& retval, CefString& exception) override;

    // Pre-dispatch: the subtitle settings functions. True when `name` was handled
    // (getSubtitlesConfig, onSubtitlesConfigChange); showSubtitles acts but reports false.
    bool SubtitleExecute(const CefString& name, const CefV8ValueList& arguments,
                         CefRefPtr<CefV8Value>& retval);
    // Pre-dispatch: a page's timed-process report. Sets `retval` for shortProcessReportHandler
    // and always reports false, so the dispatch goes on.
    bool ShortProcessReportHandler(const CefString& name, const CefV8ValueList& arguments,
                                   CefRefPtr<CefV8Value>& retval);

    // Hand-overs; each takes the page's JSON as UTF-8 text where it has a parameter.
    bool H5NotifyJoinMeeting(const std::string& text);
    bool H5NotifyStartLiveStream(const std::string& text);
    bool H5NotifyUpdateUserInfoHandler(const std::string& text);
    bool H5NotifyOpenLocalBrowser(const std::string& text);
    bool H5NotifyRegistrationQVault();
    bool H5NotifyShowTabTip();
    bool H5NotifyQueltSDK(const std::string& text);
    bool H5NOtifySubtitleConfig(const std::string& text);

private:
    PageOrigins origins_;

    IMPLEMENT_REFCOUNTING(CCEFV8HandlerEx);
};
