// Every language key the dialogs read has a text in every shipped language file.
#include <gtest/gtest.h>

#include <string>

#include "core/LanguageTable.h"
#include "core/Text.h"
#include "ui/DialogLanguage.h"

namespace {

const char* const kDialogKeys[] = {
    // Confirmation and notice windows
    "Confirm",
    "Cancle",
    "I see",
    "IgnoreFraudDetect",
    "KickingConfirmContent",
    "KickingConfirmYesBtn",
    "Transfer host",
    "host leave meeting",
    "end meeting for all",
    "leave meeting",
    "EndMeeting_cancel",
    "EndMeetingByHost",
    "IGotIt",
    "OfflineTips",
    "AboutUs",
    "VersionInfo",
    "AboutUsContext",
    "CallUs",
    "TradeMask",
    // Account windows
    "UserID",
    "ChangePassword",
    "LogoutAccount",
    "ResetPwd",
    "PlaceInputVCode",
    "PlaceInputPassword",
    "SendVCode",
    "PwdRole",
    "Sending",
    "ReSend",
    "VCodeSendSuccess",
    "VCodeSendException",
    "ReSendStr",
    "InputVCode",
    "InputNewPwd",
    "PwdResetSuccess",
    "InvalidCodeOrExpired",
    "ResetPwdException",
    "ChangeUserName",
    "ChangeUserNameTips",
    "Save",
    "NameLenthLimit",
    "ErrorCode504",
    "ChangeUserNameFail",
    // Meeting password window
    "InputMeetingPassword",
    "Password",
    "LinkMeetingEnded",
    "MeetingEnded",
    "MeetingNotExist",
    "MeetingUnStart",
    "PasswordError",
    "JoinMeetingPending",
};

TEST(DialogTexts, EveryKeyHasATextInEveryLanguage) {
    for (const char* tag : {"zh-CN", "zh-TW", "en-US"}) {
        LanguageTable table;
        table.Load(WideToAnsi(
            Utf8ToWide((uitest::ShippedResources() / "locales" / (std::string(tag) + ".lang")).string())));
        for (const char* key : kDialogKeys)
            EXPECT_FALSE(table.Lookup(key).empty()) << tag << ": " << key;
        // Numbered texts keep the place of their number.
        for (const char* key : {"IGotIt", "ReSend"})
            EXPECT_NE(table.Lookup(key).find(L"%d"), std::wstring::npos) << tag << ": " << key;
    }
}

}  // namespace
