/*
 * Makes the JavaScript of a V8 extension from a table with one row per assignment to the page
 * object `app`. BuildScript walks the rows in order and writes for each a function that declares a
 * native of the same name and returns what it gives back. AppExtensionScript builds the text on
 * its first call and hands out the same pointer from then on. A new member takes a new row here
 * and a native handler that knows its name.
 */
#include "browser/AppExtension.h"

#include <string>

// Other sources can link to this only because the included header declares it extern first; a
// const at namespace scope is otherwise private to its source file.
const char kAppExtensionName[] = "v8/app";

namespace {

// The strings are pasted into the script as they stand, so each must be valid JavaScript: a name,
// and parameter lists separated by commas. All rows end up in one script, so a syntax error in a
// single row keeps every member from being defined.
struct Member {
    const char* name;
    const char* parameters;       // the member's own
    // nullptr and "" differ: an empty string would call the native with no arguments at all, even
    // if the member has parameters.
    const char* nativeArguments;  // what it passes to its native; nullptr: its parameters
};

// In the order the script assigns them.
constexpr Member kMembers[] = {
    {"CloseWindow", "", nullptr},
    {"ShowAddParticipantDialog", "url", nullptr},
    {"ShowIndividualDialog", "url", nullptr},
    {"ShowMeetingDetails", "url", nullptr},
    {"ShowHistoryMeetingDetails", "url", nullptr},
    {"ShowMyMeetingDialog", "url", nullptr},
    {"StartMeeting", "topic, participants", nullptr},
    {"JoinMeeting", "meetingInfo", nullptr},
    {"SkipToMeeting", "url", nullptr},
    {"jumpToSchedule", "url", nullptr},
    {"GetEnterpriseInfo", "", nullptr},
    {"storeData", "date", nullptr},
    {"getData", "", nullptr},
    {"Logout", "", nullptr},
    {"ShowSettings", "", nullptr},
    {"GetMobileNo", "", nullptr},
    {"GetMeetingPwd", "", nullptr},
    {"CurrentUser", "", nullptr},
    {"GetToken", "", nullptr},
    {"getGroups", "", nullptr},
    {"GetContactToken", "", nullptr},
    {"getTicket", "", nullptr},
    {"getLang", "", nullptr},
    {"isSDKLoginSuccess", "", nullptr},
    {"isHaveContacts", "", nullptr},
    {"OpenUrl", "url", nullptr},
    {"updateDataPoint", "url", "model, page, opt, currentTime, stayTime"},
    {"getMeetingCapability", "", nullptr},
    {"GetClientInfo", "", nullptr},
    {"GetMeetingParticipants", "", nullptr},
    {"SpotlightVideo", "bSpotlight, userid", nullptr},
    {"MuteAudio", "userid", nullptr},
    {"UnMuteAudio", "userid", nullptr},
    {"AskAttendeeToStartVideo", "userid", nullptr},
    {"StopAttendeeVideo", "userid", nullptr},
    {"MuteAllAudio", "", nullptr},
    {"UnMuteAllAudio", "", nullptr},
    {"MuteVideo", "", nullptr},
    {"UnMuteVideo", "", nullptr},
    {"EnableMuteOnEntry", "enable", nullptr},
    {"EnablePlayChimeWhenEnterOrExit", "enable", nullptr},
    {"LockMeeting", "", nullptr},
    {"UnlockMeeting", "", nullptr},
    {"SetAsHost", "userid", nullptr},
    {"RemoveUser", "userid", nullptr},
    {"ChangeUserName", "userid, userName", nullptr},
    {"SendChatTo", "receiver, content", nullptr},
    {"SendChat4WebinarMeeting", "userid, content, msgType", nullptr},
    {"GetChatStatus", "", nullptr},
    {"PromptORDeprompt", "userid, type", nullptr},
    {"isUserDeprompt", "userid", nullptr},
    {"AllowOrDisallowAttendeeTalk", "userid, type", nullptr},
    {"AllowOrDisallowPanelistStartVideo", "type", nullptr},
    {"AllowOrDisallowAttendeeChat", "type", nullptr},
    {"RaiseHand", "", nullptr},
    {"LowerAllHands", "", nullptr},
    {"LowerHand", "userID", nullptr},
    {"IsSupportAttendeeTalk", "", nullptr},
    {"getMeetingStatusHandler", "", nullptr},
    {"GetWebinarMeetingStatus", "", nullptr},
    {"SwitchToVideoWall", "", nullptr},
    {"SwtichToAcitveSpeaker", "", nullptr},
    {"RecodingPermission", "userID, enable", nullptr},
    {"CanUnMuteBySelf", "", nullptr},
    {"saveChatHistory", "", nullptr},
    {"ChangeUserName", "userID, name", nullptr},
    {"JoinVoiceMeeting", "meetingid", nullptr},
    {"GetVoiceMeetingID", "", nullptr},
    {"GetAuthority", "", nullptr},
    {"AddQuestion", "text, bAskAnonymous", nullptr},
    {"GetQuestionList", "type", nullptr},
    {"CommentQuestion", "questionID, text", nullptr},
    {"AnswerQuestion", "questionID, text, type", nullptr},
    {"QuestionControl", "questionID, type", nullptr},
    {"GetQuestionCount", "type", nullptr},
    {"QuestionSetting", "enable, type", nullptr},
    {"GetQuestionSettingValue", "type", nullptr},
    {"GetQuestion", "questionID", nullptr},
    {"GetAnswer", "answerID", nullptr},
    {"CloseVoiceControl", "", nullptr},
    {"RequestError", "code, errorMsg", nullptr},
    {"onIMConnect", "", nullptr},
    {"onIMDisconnect", "", nullptr},
    {"onIMReceiveMessages", "msg", nullptr},
    {"onIMReceiveCmdMessages", "msg", nullptr},
    {"onIMOnline", "", nullptr},
    {"onIMOffline", "", nullptr},
    {"onIMError", "msg", nullptr},
    {"onIMLoginFail", "", nullptr},
    {"onIMUserNotFound", "", nullptr},
    {"onIMLoginTimeout", "", nullptr},
    {"writeLogs", "msg", nullptr},
    {"DownloadCloudFiles", "fileList", nullptr},
    {"GetDownloadList", "param", nullptr},
    {"DeleteDownloadedFile", "fileList", nullptr},
    {"OpenDownloadFile", "filePath, fileId", nullptr},
    {"CancleDownloadFile", "fileList", nullptr},
    {"getFileStatus", "fileList", nullptr},
    {"getCloudRecordAccess", "", nullptr},
    {"encryptionConfig", "", nullptr},
    {"closeFeedBack", "", nullptr},
    {"GetWatiRoomUserList", "", nullptr},
    {"GetBroadcastStatus", "", nullptr},
    {"StartLiveStream", "liveInfo", nullptr},
    {"getUserInfo", "info", nullptr},
    {"RegistrationQVault", "info", nullptr},
    {"updateUserInfoHandler", "info", nullptr},
    {"OpenLocalBrowser", "info", nullptr},
    {"ShowTabTip", "", nullptr},
    {"isShowContacts", "", nullptr},
    {"openNativeSetting", "", nullptr},
    {"rsaCodecHandler", "info", nullptr},
    {"shortProcessReportHandler", "info", nullptr},
    {"getSubtitlesConfig", "", nullptr},
    {"onSubtitlesConfigChange", "info", nullptr},
    {"showSubtitles", "", nullptr},
};

std::string BuildScript() {
    // An `app` that already exists is kept and gets the members added; otherwise an empty object
    // is made. The members are assigned inside a function that the last line of the script closes
    // and calls at once.
    std::string script = "var app;if (!app)  app = {};(function() {";
    // A name that occurs twice is assigned twice. Both ChangeUserName rows pass two arguments by
    // position to the same native, so they differ only in what the parameters are called.
    for (const Member& member : kMembers) {
        const std::string name = member.name;
        // For LowerHand this is "userID", the member's own parameter. For updateDataPoint it is
        // the list from model to stayTime: `url` is not passed on, and the five names are looked
        // up as globals when the page calls the member. A page that lacks one of them gets a
        // ReferenceError instead of a native call.
        const std::string passed = member.nativeArguments ? member.nativeArguments : member.parameters;
        // Left empty for an ordinary row although the call passes arguments: JavaScript allows
        // more arguments than are declared, and the native receives those of the call.
        const std::string declared = member.nativeArguments ? member.nativeArguments : "";
        // `native function` is V8 syntax for extensions and fails in ordinary page script. The
        // declaration sits inside the member, so the bare name in the return statement means the
        // native and not app's member, which would call itself. LowerHand gives: app.LowerHand =
        // function(userID) { native function LowerHand(); return LowerHand(userID); };
        script += "  app." + name + " = function(" + member.parameters + ") {    native function " + name +
                  "(" + declared + ");    return " + name + "(" + passed + ");  };";
    }
    return script + "})();";
}

}  // namespace

const char* AppExtensionScript() {
    // A static local is initialised once, even if two threads come here together. The pointer
    // returned belongs to this string: it stays valid until the static destructors run, and the
    // caller must not free it.
    static const std::string script = BuildScript();
    return script.c_str();
}
