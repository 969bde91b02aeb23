// Every language key the dialogs read has a text in every shipped language file.
#include <gtest/gtest.h>

#include <string>

#include "core/LanguageTable.h"
#include "core/Text.h"
#include "ui/DialogLanguage.h"

namespace {

// The keys are written exactly as the language files spell them, spaces and odd spellings
// included, because they are looked up as plain strings. Correcting one here alone would make its
// lookup come back empty and fail the test. The list is kept by hand: a key that a dialog starts
// to read is covered only once it is added here.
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
    // Ring window, check-in prompt, settings menu, pre-meeting settings, update progress
    "MeetingAlert",
    "Reject",
    "Accept",
    "FrameTitleLabel",
    "SignInLabel",
    "MinuteUnitLabel",
    "SecondUnitLabel",
    "SignInTimingLabel",
    "SignInButton",
    "Check-in completed",
    "Check-in failed",
    "SettingMenu",
    "MeetingSet",
    "pre_mt_set",
    "CheckUpdate",
    "Feedback",
    "Question",
    "networkDetection",
    "cloud_record_text",
    "cloud_record_tip",
    "subtitle_text",
    "subtitle_tip",
    "watermark_text",
    "watermark_tip",
    "close_btn_name",
    "DownloadProgress",
    "StartSetup",
    "DownloadOver",
    // Network detection tool
    "ND_title",
    "ND_check_tips",
    "ND_start_check",
    "ND_checking_tips",
    "ND_basic_info",
    "ND_network_name",
    "ND_intranet_ip_name",
    "ND_outside_ip_name",
    "ND_interface_connectivity",
    "ND_launcher_name",
    "ND_H5_name",
    "ND_IM_name",
    "ND_CAPI_name",
    "ND_account_name",
    "ND_retest_check",
    "ND_timeout",
    "ND_connection_modem",
};

// Reads the files directly into tables of its own, so it needs no DialogLanguage environment and
// can go through three languages in one process. The table is created anew for each tag, so a text
// absent from one language cannot be covered by another. Expectations do not stop the loop, so one
// run names every gap with its language and key.
TEST(DialogTexts, EveryKeyHasATextInEveryLanguage) {
    for (const char* tag : {"zh-CN", "zh-TW", "en-US"}) {
        LanguageTable table;
        // The path goes from UTF-8 through wide characters to the ANSI form that is passed to
        // Load. ShippedResources builds it from HALVO_SOURCE_DIR, which must be set in the
        // environment.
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
