// Every language key the login window reads has a text in every shipped language file, the
// numbered ones keep their number's place and the agreement line names no host of its own.
#include <gtest/gtest.h>

#include <string>

#include "core/LanguageTable.h"
#include "core/Text.h"
#include "ui/DialogLanguage.h"

namespace {

// The spellings are those of the lookup, odd ones such as "RemeberAccountPwd" included, so
// correcting one here without the language files makes the test fail. A key that the window starts
// to read has to be added by hand to be covered.
const char* const kLoginKeys[] = {
    "InputMobile",
    "InputPwd",
    "PlaceInputVCode",
    "PlaceInputPassword",
    "Next",
    "Login",
    "VCodeLogin",
    "PwdLogin",
    "SendVCode",
    "ReturnLogin",
    "Submit",
    "VerifyReguser",
    "ForgetPwd",
    "AutoLogin",
    "AutoRegister",
    "HttpProxy",
    "ProxyCheck",
    "HttpProxyUrl",
    "HttpProxyPort",
    "HttpProxyUsername",
    "HttpProxyPassword",
    "ProxySaveSet",
    "ProxyCancleSet",
    "VersionInfo",
    "RegisterVerify",
    "VerifyJoinMeeting",
    "CancleLogin",
    "CallUs",
    "NewRegister",
    "VerifyInfo",
    "PwdRole",
    "RegisterAgreementTest",
    "RemeberAccountPwd",
    "InitFailed",
    "SDKIdentityExpired",
    "LoginExCode",
    "OtherDeviceLogined",
    "AccountDeleted",
    "AccountPwdChanged",
    "UpdatePwd",
    "SDKAuthFailed",
    "AuthFailed",
    "ContactServiceError",
    "ProxyAuthFailed",
    "LoginFailed",
    "LoginMeetingServiceFailed",
    "KickingConfirmContent",
    "MobileFormatError",
    "Sending",
    "ReSend",
    "ReSendStr",
    "VCodeSendSuccess",
    "VCodeSendFailed",
    "VCodeSendException",
    "InputNewPwd",
    "PwdResetSuccess",
    "InvalidCodeOrExpired",
    "ResetPwdException",
    "NotSelectAgreement",
    "ErrorCode10504",
    "LoginException",
    "ProxyUrlEmpty",
    "ProxySuccess",
    "ProxyPasswordError",
    "ProxyError",
    "ProxyExceptionError",
    "ProxySaveSuccess",
    "ProxySaveFailed",
    "NetworkExceptionPleaseCheck",
    "HalvoDesk",
};

TEST(LoginTexts, EveryKeyHasATextInEveryLanguage) {
    // Each tag is also the file name: "en-US" loads locales/en-US.lang. A new language is checked
    // only once its tag stands here.
    for (const char* tag : {"zh-CN", "zh-TW", "en-US"}) {
        LanguageTable table;
        // The path is converted from UTF-8 to the ANSI code page before it goes to Load.
        table.Load(WideToAnsi(
            Utf8ToWide((uitest::ShippedResources() / "locales" / (std::string(tag) + ".lang")).string())));
        // An empty text counts as missing. EXPECT keeps the loop going, so one run reports every
        // gap with its language and key.
        for (const char* key : kLoginKeys)
            EXPECT_FALSE(table.Lookup(key).empty()) << tag << ": " << key;
        // Without %d a translation would lose the number that these texts are meant to show.
        for (const char* key : {"AuthFailed", "ReSend"})
            EXPECT_NE(table.Lookup(key).find(L"%d"), std::wstring::npos) << tag << ": " << key;
        // The agreement's two links lead to the web front end's base, which the window fills in.
        const std::wstring agreement = table.Lookup("RegisterAgreementTest");
        // The placeholder has to stand unchanged inside the link, since a translated or altered
        // name would not be replaced.
        EXPECT_NE(agreement.find(L"{a ${AppBaseUrl}app/privacy?"), std::wstring::npos) << tag;
        EXPECT_NE(agreement.find(L"{a ${AppBaseUrl}app/terms?"), std::wstring::npos) << tag;
        // Catches "https" as well, so no translation can carry a fixed address beside the
        // placeholder.
        EXPECT_EQ(agreement.find(L"http"), std::wstring::npos) << tag;
    }
}

}  // namespace
