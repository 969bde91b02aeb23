// Page functions for IM events, account services and page hand-overs, called by a service
// page; what they answer, log and hand to the main window.

#include <json/reader.h>

#include "browser/PageObjectFixture.h"
#include "core/Crypto.h"
#include "core/HiddenValues.h"
#include "support/LogCapture.h"

namespace pagetest {
namespace {

using PageImFunctionsTest = PageObjectTest;

TEST_F(PageImFunctionsTest, TheImPagesEventsArePostedAndLogged) {
    const struct {
        const char* function;
        UINT message;
        // Null means that the log is not looked at for this event; it does not claim that nothing
        // is logged.
        const char* log;
    } cases[] = {
        {"onIMConnect", WM_IM_CONNECT, "onIMConnect "},
        {"onIMOnline", WM_IM_ONLINE, "onIMOnline "},
        {"onIMOffline", WM_IM_OFFLINE, "onIMOffline "},
        {"onIMLoginFail", WM_IM_LOGIN_FAIL, nullptr},
        {"onIMUserNotFound", WM_IM_USER_NOT_FOUND, nullptr},
        {"onIMLoginTimeout", WM_IM_LOGIN_TIMEOUT, "onIMLoginTimeout"},
    };
    for (const auto& entry : cases) {
        // A new capture for each round keeps a line logged by an earlier event from satisfying the
        // check for this one.
        testsupport::LogCapture log;
        EXPECT_EQ(Answer(std::string("app.") + entry.function + "()"), "undefined") << entry.function;
        Received event = TakeOne();
        EXPECT_EQ(event.message, entry.message) << entry.function;
        EXPECT_FALSE(event.sent);
        EXPECT_EQ(event.wParam, 0u);
        EXPECT_EQ(event.lParam, 0);
        if (entry.log) {
            EXPECT_NE(log.Text().find(entry.log), std::string::npos) << entry.function;
        }
    }
}

// The order is read from inside the message handler: the callback copies the log at the moment the
// main window handles the message. The line is missing from that copy but present after the call,
// so it is written once the send has returned.
TEST_F(PageImFunctionsTest, SignedInElsewhereWaitsForTheMainWindowBeforeItLogs) {
    testsupport::LogCapture log;
    std::string logDuringSend;
    Main().onMessage = [&](const Received&) { logDuringSend = log.Text(); };
    EXPECT_EQ(Answer("app.onIMDisconnect()"), "undefined");
    Received disconnect = TakeOne();
    EXPECT_EQ(disconnect.message, WM_IM_DISCONNECT);
    EXPECT_TRUE(disconnect.sent);
    // An empty copy would pass this check as well, so it only means something together with the
    // checks above that the message arrived and was sent.
    EXPECT_EQ(logDuringSend.find("onIMDisconnect"), std::string::npos);
    EXPECT_NE(log.Text().find("onIMDisconnect "), std::string::npos);
}

TEST_F(PageImFunctionsTest, ImMessagesTravelAsBrowserStringsAndErrorsByTheirCode) {
    EXPECT_EQ(Answer("app.onIMReceiveMessages('{\"type\":\"invite\",\"text\":\"\\u4F60\\u597D\"}')"),
              "undefined");
    Received message = TakeOne();
    EXPECT_EQ(message.message, WM_IM_RECEIVE_MESSAGES);
    EXPECT_EQ(message.text, L"{\"type\":\"invite\",\"text\":\"\u4F60\u597D\"}");
    EXPECT_EQ(Answer("app.onIMReceiveCmdMessages('{\"cmd\":1}')"), "undefined");
    message = TakeOne();
    EXPECT_EQ(message.message, WM_IM_RECEIVE_CMD_MESSAGES);
    EXPECT_EQ(message.text, L"{\"cmd\":1}");

    testsupport::LogCapture log;
    EXPECT_EQ(Answer("app.onIMError(300)"), "undefined");
    Received error = TakeOne();
    EXPECT_EQ(error.message, WM_IM_ERROR);
    EXPECT_EQ(error.wParam, 300u);
    // The text '300' is not converted to a code. It is logged with the same words as the number
    // but not posted, and neither is the object on the next line; all three calls answer
    // undefined.
    EXPECT_EQ(Answer("app.onIMError('300')"), "undefined");
    EXPECT_EQ(Answer("app.onIMError({code: 1})"), "undefined");
    EXPECT_TRUE(Take().empty()) << "a text is only logged";
    const std::string text = log.Text();
    EXPECT_NE(text.find("onIMError 300"), std::string::npos);
    // The inner find gives the place of the first hit, and the search starts one character after
    // it. It succeeds only if the words stand in the log twice, once for the number and once for
    // the text.
    EXPECT_NE(text.find("onIMError 300", text.find("onIMError 300") + 1), std::string::npos);
}

// Two groups of calls: the table holds those whose message carries no values, and the rest take
// JSON text from the page. For the second group the log is compared with what the main window
// receives, because the two differ on purpose: the window gets the full text, the log a shortened
// one.
TEST_F(PageImFunctionsTest, HandOversToTheMainWindow) {
    const struct {
        const char* call;
        const char* answer;
        UINT message;
    } cases[] = {
        {"app.CloseVoiceControl()", "true", WM_CONTACT_CLOSE_VOICE_CONTROL},
        {"app.closeFeedBack()", "undefined", WM_UI_CLOSE_FEEDBACK},
        {"app.openNativeSetting()", "true", WM_WEB_OPEN_NATIVE_SETTING},
        {"app.ShowTabTip()", "true", WM_WEB_SHOW_TAB_TIP},
        {"app.RegistrationQVault('{}')", "true", WM_WEB_REGISTER_QVAULT},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(Answer(entry.call), entry.answer) << entry.call;
        Received handed = TakeOne();
        EXPECT_EQ(handed.message, entry.message) << entry.call;
        EXPECT_EQ(handed.wParam, 0u);
        EXPECT_EQ(handed.lParam, 0);
    }

    testsupport::LogCapture log;
    EXPECT_EQ(Answer("app.StartLiveStream('{\"autoClose\":1,\"streamKey\":\"sk-77\","
                     "\"pushUrl\":\"rtmp://live.example/app?token=tk-5\"}')"),
              "true");
    Received live = TakeOne();
    EXPECT_EQ(live.message, WM_WEB_START_LIVE_STREAM);
    EXPECT_EQ(live.lParam, 1);
    // An object without autoClose is accepted and counts as 0, so lParam is 1 only for the call
    // above that set it.
    EXPECT_EQ(Answer("app.StartLiveStream('{}')"), "true");
    EXPECT_EQ(TakeOne().lParam, 0);
    // Three ways to be refused: text that does not parse, text that parses but is no object, and
    // an argument that is no string. None may post anything; a stray message would make the
    // TakeOne after updateUserInfoHandler count more than one.
    EXPECT_EQ(Answer("app.StartLiveStream('{broken')"), "false");
    EXPECT_EQ(Answer("app.StartLiveStream('null')"), "false");
    EXPECT_EQ(Answer("app.StartLiveStream(1)"), "false");

    const std::string binding = R"({"BindingPellum":true,"token":"tk-9"})";
    EXPECT_EQ(Answer("app.updateUserInfoHandler('" + binding + "')"), "true");
    Received update = TakeOne();
    EXPECT_EQ(update.message, WM_WEB_UPDATE_USER_INFO);
    EXPECT_EQ(CefString(update.text).ToString(), binding) << "the page's own text";
    EXPECT_EQ(Answer("app.OpenLocalBrowser('{\"url\":\"https://docs.example/a?sig=sg-3\"}')"), "true");
    Received browse = TakeOne();
    EXPECT_EQ(browse.message, WM_WEB_OPEN_LOCAL_BROWSER);
    // The main window needs the whole address to open it, so the query is still there, while the
    // log line checked below ends before the question mark.
    EXPECT_EQ(browse.text, L"{\"url\":\"https://docs.example/a?sig=sg-3\"}");
    EXPECT_EQ(Answer("app.OpenLocalBrowser('')"), "false");
    EXPECT_EQ(Answer("app.updateUserInfoHandler(true)"), "false");
    EXPECT_TRUE(Take().empty());

    const std::string text = log.Text();
    // The logged JSON is written anew from the parsed value, not copied from the page. JsonCpp
    // orders members by name, so pushUrl comes before streamKey although the page sent them the
    // other way round. The address loses its query and the key's value becomes three asterisks.
    EXPECT_NE(
        text.find("H5NotifyStartLiveStream jsonStr:{\"autoClose\":1,\"pushUrl\":\"rtmp://live.example/app\","
                  "\"streamKey\":\"***\"}"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("H5NotifyOpenLocalBrowser jsonStr:{\"url\":\"https://docs.example/a\"}"),
              std::string::npos);
    // Text that cannot be parsed cannot have its members masked either, so only its length is
    // logged: "{broken" has 7 bytes.
    EXPECT_NE(text.find("H5NotifyStartLiveStream jsonStr:(no JSON, 7 bytes)"), std::string::npos);
    // One value from each place that must stay out of the log: the stream key, the push address's
    // query, the user info's token and the opened address's query.
    for (const char* secret : {"sk-77", "tk-5", "tk-9", "sg-3"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
}

// The answer is false in both calls, so it tells the page nothing about whether the error was
// delivered. The code travels in lParam and the wording as the message's text.
TEST_F(PageImFunctionsTest, BackendErrorsGoToTheMainWindowAndThePageGetsFalse) {
    EXPECT_EQ(Answer("app.RequestError(10331, '\\u8D26\\u53F7\\u5DF2\\u7981\\u7528')"), "false");
    Received error = TakeOne();
    EXPECT_EQ(error.message, WM_UI_ACCOUNT_INVALID);
    EXPECT_EQ(error.text, L"\u8D26\u53F7\u5DF2\u7981\u7528");
    EXPECT_EQ(error.lParam, 10331);
    // Arguments of the wrong type do not stop the message. The text '4005' is not read as a number
    // and gives code 0, and the number 17 gives an empty wording.
    EXPECT_EQ(Answer("app.RequestError('4005', 17)"), "false");
    error = TakeOne();
    EXPECT_EQ(error.lParam, 0) << "a text in place of the code";
    EXPECT_EQ(error.text, L"");
}

TEST_F(PageImFunctionsTest, WriteLogsWritesTheTextAsItStands) {
    testsupport::LogCapture log;
    EXPECT_EQ(Answer("app.writeLogs('page says: step 3 done')"), "undefined");
    EXPECT_EQ(Answer("app.writeLogs(12345678)"), "undefined");
    EXPECT_NE(log.Text().find("page says: step 3 done"), std::string::npos);
    // Only a string is written. A number is dropped, and as both calls answer undefined the page
    // cannot tell the difference.
    EXPECT_EQ(log.Text().find("12345678"), std::string::npos);
}

TEST_F(PageImFunctionsTest, SmallFactsOfTheSessionAndTheUser) {
    EXPECT_EQ(Answer("app.getCloudRecordAccess()"), "0");
    OptionFlags options;
    options.CloseCMRTemporary = true;
    Session().setOptionFlags(options);
    EXPECT_EQ(Answer("app.getCloudRecordAccess()"), "1");
    // Starting again from fresh flags switches CloseCMRTemporary off, which shows that EnableCMR
    // alone is enough for the answer 1.
    options = OptionFlags();
    options.EnableCMR = true;
    Session().setOptionFlags(options);
    EXPECT_EQ(Answer("app.getCloudRecordAccess()"), "1");

    // The prefix "s:" marks a string in Answer's description, so the page gets the text "0" here,
    // whereas getCloudRecordAccess gives it a plain number.
    EXPECT_EQ(Answer("app.GetBroadcastStatus()"), "s:0");
    Session().setLiveStreaming(true);
    EXPECT_EQ(Answer("app.GetBroadcastStatus()"), "s:1");

    EXPECT_EQ(Answer("app.getUserInfo()"), "s:");
    EXPECT_EQ(Answer("app.isShowContacts()"), "undefined");
    EXPECT_EQ(Answer("app.GetWatiRoomUserList()"), "undefined") << "no meeting manager";
    LoginUserInfo user = User();
    user.Email = L"ann@example.test";
    user.UserName = L"Ann";
    user.BindingPellum = true;
    SignIn(user);
    // The whole string is compared, so a member added to the answer fails here. User() also fills
    // in tokens and a ticket, and none of them may show up. Flags are written as 0 and 1, not as
    // false and true.
    EXPECT_EQ(Answer("app.getUserInfo()"),
              "s:{\"BindingPellum\":1,\"Email\":\"ann@example.test\",\"IsPersonal\":0,"
              "\"UserId\":\"u-42\",\"UserName\":\"Ann\"}");
    EXPECT_EQ(Answer("app.isShowContacts()"), "true");
    EXPECT_TRUE(Take().empty());
}

TEST_F(PageImFunctionsTest, KeysComeFromTheSettingsAndTextIsEncryptedWithTheSameKey) {
    Json::Value config;
    // The answer begins with "s:", which substr(2) cuts off before parsing. The assertion ends the
    // test when the rest is no JSON, as the checks below would then have nothing to read.
    const std::string answer = Answer("app.encryptionConfig()");
    ASSERT_TRUE(Json::Reader().parse(answer.substr(2), config)) << answer;
    EXPECT_EQ(config["contactApiKey"].asString(), hidden::ContactApiKey());
    EXPECT_EQ(config["contactApiIv"].asString(), hidden::ContactApiIv());
    EXPECT_EQ(config["apiPubKey"].asString(), hidden::RsaPublicKey());
    // The comparisons above would also hold if both sides were empty; the lengths rule that out.
    EXPECT_EQ(config["contactApiKey"].asString().size(), 32u);
    EXPECT_EQ(config["contactApiIv"].asString().size(), 16u);
    EXPECT_EQ(config["apiPubKey"].asString().size(), 216u);

    // RSA with random padding gives another result each time, so there is no fixed text to compare
    // with. What can be checked is the length: the output is as long as the key's modulus, here
    // 128 bytes, or 1024 bits. The 200 characters below do not fit into one such block and give an
    // empty string.
    const std::string first = Answer("app.rsaCodecHandler('13800000000')");
    const std::string second = Answer("app.rsaCodecHandler('13800000000')");
    ASSERT_GT(first.size(), 2u);
    EXPECT_NE(first, second) << "random padding";
    EXPECT_EQ(Base64Decode(CefString(first.substr(2)).ToWString()).size(), 128u);
    EXPECT_EQ(Answer("app.rsaCodecHandler('" + std::string(200, 'x') + "')"), "s:")
        << "longer than the key takes";
    EXPECT_EQ(Answer("app.rsaCodecHandler(5)"), "s:");
}

TEST_F(PageImFunctionsTest, TimedProcessReportsOfAnyShapeAreTakenWithoutHarm) {
    // The list runs from a complete report to one without error members, members of other types, a
    // number of 20 digits that exceeds 64 bits, an array as the root, empty text and a cut-off
    // object. Each must answer undefined and post nothing.
    for (const char* report :
         {R"({"eventCode":"13","eventType":"2","eventStatus":"2","errorCode":"7","errorMsg":"x"})",
          R"({"eventCode":"13","eventType":"2","eventStatus":"1"})", R"({"eventCode":13,"eventType":[1]})",
          R"({"eventCode":"99999999999999999999","eventType":"1"})", "[]", "", "{"})
        EXPECT_EQ(Answer(std::string("raw.shortProcessReportHandler('") + report + "')"), "undefined")
            << report;
    EXPECT_TRUE(Take().empty());
}

}  // namespace
}  // namespace pagetest
