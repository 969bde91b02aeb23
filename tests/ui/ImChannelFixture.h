#pragma once
// The main window's IM tests: the window run as MainWindowFixture.h runs it, with the IM
// page of support/ImPageEndpoint.h served where the window loads it. A test plays the IM
// service through that page (messages and connection events reach the window through the
// page object, as from a real IM page) and reads what the window did: the page's recorded
// calls, the requests the test service got, the toasts and windows it opened.

#include <json/value.h>
#include <json/writer.h>

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browser/CEFWebkitUI.h"
#include "cef/testing/CefTesting.h"
#include "net/HttpRequest.h"
#include "support/ImPageEndpoint.h"
#include "support/JsonBody.h"
#include "ui/MainWindowFixture.h"
#include "win32/Message.h"
#include "win32/testing/SystemFacts.h"

namespace uitest {

// JSON text with its characters as they are (UTF-8), as the IM service sends it.
inline std::string Utf8Json(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

// "SendTime" as the service writes it: UTC+8 wall-clock time, `secondsAgo` before now.
inline std::string SendTime(int64_t secondsAgo) {
    return testsupport::ImPageEndpoint::SendTime(secondsAgo);
}

class ImChannelTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // A link-local address only: IM trouble shows as such, whatever this machine has.
        ASSERT_TRUE(win32::testing::SetHostIPv6Addresses({"fe80::1"}));
    }

    // The password the IM page was given at its last login.
    static std::string PagePassword(MainSession& main) {
        CefRefPtr<CefV8Value> value = cef::testing::Evaluate(ImBrowser(main), "imPassword");
        return value && value->IsString() ? value->GetStringValue().ToString() : std::string();
    }

    static DuiLib::CCEFWebkitUI* ImWebkit(MainSession& main) {
        return main.window.ControlAs<DuiLib::CCEFWebkitUI>(L"im", L"WKEWebkit");
    }

    // The IM page's browser once its page has loaded; 0 when it did not in time.
    static int ImBrowser(MainSession& main) {
        int id = 0;
        main.Until([&] {
            DuiLib::CCEFWebkitUI* webkit = ImWebkit(main);
            id = webkit != nullptr ? webkit->GetBrowserIdentifier() : 0;
            CefRefPtr<CefBrowser> browser = id != 0 ? cef::testing::FindBrowser(id) : nullptr;
            return browser && !browser->IsLoading() && !webkit->GetURL().empty();
        });
        return id;
    }

    // The recorded calls of a function of the IM page, their arguments each.
    static std::vector<Json::Value> PageCalls(MainSession& main, const std::string& function) {
        std::vector<Json::Value> calls;
        DuiLib::CCEFWebkitUI* webkit = ImWebkit(main);
        if (webkit == nullptr)
            return calls;
        for (const std::wstring& line : cef::testing::ConsoleTexts(webkit->GetBrowserIdentifier())) {
            Json::Value args;
            if (testsupport::PagesEndpoint::ParseCall(line, function, args))
                calls.push_back(args);
        }
        return calls;
    }

    // Waits until the window has logged into IM through the page (the page answers as
    // the module was told).
    static bool ImLoggedIn(MainSession& main) {
        return main.Until([&] { return !PageCalls(main, "Login").empty(); });
    }

    // Runs `script` (one of ImPageEndpoint's) in the IM page.
    static void InPage(MainSession& main, const std::string& script) {
        const int id = ImBrowser(main);
        ASSERT_NE(id, 0);
        cef::testing::Evaluate(id, script);
    }

    // The IM service delivers `message` (as a message, or as a command message).
    static void Deliver(MainSession& main, const Json::Value& message, bool command = false) {
        const std::string text = Utf8Json(message);
        InPage(main, command ? testsupport::ImPageEndpoint::ReceiveCommand(text)
                             : testsupport::ImPageEndpoint::Receive(text));
    }

    // Delivers `message` and handles it, and only it, at once: what the window posted while
    // acting on it is still queued afterwards (Queued).
    static void DeliverNow(MainSession& main, const Json::Value& message) {
        Deliver(main, message);
        MSG msg;
        while (PeekMessageW(&msg, main.Handle(), WM_IM_RECEIVE_MESSAGES, WM_IM_RECEIVE_MESSAGES, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    static bool Queued(MainSession& main, UINT message) { return uitest::Queued(main.Handle(), message); }

    // The meeting in progress (an instant one of the engine) is the meeting `meetingId` as the
    // session records it.
    static bool InMeetingAs(MainSession& main, const std::wstring& meetingId) {
        if (!main.EnterMeeting())
            return false;
        CMeetingServiceMgr* meetings = gdata::GlobalData::getInstance().getMeetingServiceMgr();
        JoinMeetingInfo current;
        current.MeetingId = meetingId;
        current.MeetingNo = static_cast<int64_t>(meetings->GetMeetingInfo()->GetMeetingNumber());
        gdata::GlobalData::getInstance().setCurrentMeetingInfo(current);
        return true;
    }

    // Lets the window handle what is queued and every request it started finish.
    static void Settle(MainSession& main) {
        main.Until([] { return false; }, std::chrono::milliseconds(150));
        net::WaitForIdleRequests(std::chrono::seconds(10));
    }

    std::vector<Json::Value> Bodies(const std::string& path) const {
        std::vector<Json::Value> bodies;
        for (const auto& request : service_.Requests()) {
            if (request.path == path)
                bodies.push_back(testsupport::ParseJsonObject(request.body));
        }
        return bodies;
    }

    // Every toast of the run from now on is recorded and closed at once.
    void RecordToasts(MainSession& main) {
        auto driver = &main.driver;
        auto toasts = &toasts_;
        rearm_ = std::make_shared<std::function<void(UiWindow&)>>();
        std::weak_ptr<std::function<void(UiWindow&)>> weak = rearm_;
        *rearm_ = [driver, toasts, weak](UiWindow& toast) {
            toasts->push_back(toast.Text(L"lbl_msg"));
            PostMessageW(toast.Handle(), WM_TIMER, 1, 0);
            if (auto again = weak.lock())
                driver->WhenModal(L"AlertWnd", *again);
        };
        main.driver.WhenModal(L"AlertWnd", *rearm_);
    }

    testsupport::ImPageEndpoint im_{service_};
    std::vector<std::wstring> toasts_;
    std::shared_ptr<std::function<void(UiWindow&)>> rearm_;
};

}  // namespace uitest
