// The client's answers that need no page: a proxy's challenge answered from the stored proxy
// only when the stored proxy asks, alerts as the client's own message box.

#include "browser/BrowserFixture.h"
#include "browser/CefClientHandler.h"
#include "win32/testing/MessageBoxes.h"

namespace {

class RecordingCallback : public CefAuthCallback {
public:
    std::string answer = "none";
    void Continue(const CefString& user, const CefString& password) override {
        answer = user.ToString() + "/" + password.ToString();
    }
    void Cancel() override { answer = "cancelled"; }
    IMPLEMENT_REFCOUNTING(RecordingCallback);
};

TEST(HandlerTest, AProxyChallengeIsAnsweredOnlyForTheStoredProxysHost) {
    struct Case {
        const char* stored;  // host of the stored proxy row ("" none); credentials alice / s3cret
        bool storedCredentials;
        bool isProxy;
        const wchar_t* host;
        int port;
        bool answered;
        const char* answer;
    };
    const Case cases[] = {
        {"10.0.0.1", true, true, L"10.0.0.1", 8080, true, "alice/s3cret"},
        {"10.0.0.1", true, true, L"10.0.0.1", 3128, true, "alice/s3cret"},  // whatever port it names
        {"10.0.0.1", true, true, L"10.0.0.2", 8080, false, "none"},
        {"10.0.0.1", true, false, L"10.0.0.1", 443, false, "none"},  // a server's challenge
        {"10.0.0.1", false, true, L"10.0.0.1", 8080, false, "none"},
        {"", false, true, L"10.0.0.1", 8080, false, "none"},
    };
    CefRefPtr<CCefClientHandler> handler = new CCefClientHandler;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " " + CefString(c.host).ToString() + " " +
                     std::to_string(c.isProxy));
        dbhelper::GetInstance().DeleteHttpProxy();
        if (*c.stored)
            dbhelper::GetInstance().SaveHttpProxy(1, c.stored, "8080", c.storedCredentials ? "alice" : "",
                                                  c.storedCredentials ? "s3cret" : "");
        CefRefPtr<RecordingCallback> callback = new RecordingCallback;
        EXPECT_EQ(handler->GetAuthCredentials(nullptr, nullptr, c.isProxy, CefString(c.host), c.port,
                                              CefString("realm"), CefString("basic"), callback.get()),
                  c.answered);
        EXPECT_EQ(callback->answer, c.answer);
    }
    dbhelper::GetInstance().DeleteHttpProxy();
    EXPECT_EQ(browsertest::BrowserHome::LogText().find("s3cret"), std::string::npos) << "never the password";
}

TEST(HandlerTest, AnAlertIsOneMessageBoxAndOtherDialogsAreTheRuntimes) {
    win32::testing::ResetMessageBoxes();
    CefRefPtr<CCefClientHandler> handler = new CCefClientHandler;
    bool suppress = false;
    EXPECT_FALSE(handler->OnJSDialog(nullptr, CefString("https://portal.example"), JSDIALOGTYPE_ALERT,
                                     CefString(L"会议已结束"), CefString(), nullptr, suppress));
    EXPECT_TRUE(suppress);
    bool confirmSuppressed = false;
    EXPECT_FALSE(handler->OnJSDialog(nullptr, CefString("https://portal.example"), JSDIALOGTYPE_CONFIRM,
                                     CefString(L"sure?"), CefString(), nullptr, confirmSuppressed));
    EXPECT_FALSE(confirmSuppressed);
    auto boxes = win32::testing::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, nullptr);
    EXPECT_EQ(boxes[0].text, L"会议已结束");
    EXPECT_EQ(boxes[0].caption, L"提示");
    EXPECT_EQ(boxes[0].type, MB_OK);
}

}  // namespace
