// Page functions for in-meeting control: the in-meeting page mutes, spotlights, promotes,
// removes and renames participants, manages chat and webinar roles, hands and recording
// permission, and reads the meeting's people and settings. Engine calls are made here on
// the renderer thread; what changes windows goes to the main window by message.

#include <json/value.h>

#include <memory>

#include "browser/PageFunctions.h"
#include "core/GlobalData.h"
#include "core/Log.h"
#include "core/PageMessages.h"
#include "core/Text.h"
#include "meeting/MeetingServiceMgr.h"

namespace {

// Lets the in-meeting page control the running meeting and read its state. MeetingPageFunctions
// maps page names to handlers, which look the manager up anew through Meeting() because it can be
// null. A call then goes one of two ways: directly to the manager or an engine controller, where
// the answer carries the operation's result, or by message to the main window, where true means
// only that the request was handed over. A refused control call answers false as a rule, while
// several functions that read state leave the page with undefined. OnUser, OnMeeting, PostForUser,
// PostType and Posted hold the shared checks.
CMeetingServiceMgr* Meeting() {
    return gdata::GlobalData::getInstance().getMeetingServiceMgr();
}

// A manager operation on one participant: exactly one argument, a readable user id.
template <class Operation>
bool OnUser(BridgeCall& call, const char* logName, Operation operation) {
    // At(0) is read only after the count matches. A missing, extra or unreadable argument leaves
    // user empty and is refused below, before the operation can run.
    std::optional<unsigned int> user = call.Count() == 1 ? pagearg::UserId(call.At(0)) : std::nullopt;
    CMeetingServiceMgr* meeting = Meeting();
    if (!user || !meeting)
        return call.Answer(false);
    LOGI << logName << " userid " << *user;
    return call.Answer(operation(*meeting, *user));
}

// A manager operation without arguments (any are ignored).
template <class Operation>
bool OnMeeting(BridgeCall& call, Operation operation) {
    CMeetingServiceMgr* meeting = Meeting();
    // The && keeps the operation from running on a null manager; the page then gets false, the
    // same as when the operation itself returns false.
    return call.Answer(meeting && operation(*meeting));
}

bool Posted(BridgeCall& call, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    // Post's result is not looked at, so true means that the request was handed over. Pass plain
    // numbers only: a heap pointer in wParam or lParam would leak if the post failed.
    pagemsg::Post(message, wParam, lParam);
    return call.Answer(true);
}

bool GetMeetingParticipants(BridgeCall& call) {
    CMeetingServiceMgr* meeting = Meeting();
    return meeting ? call.Answer(meeting->GetJsonParticipantsList()) : true;
}

bool SpotlightVideo(BridgeCall& call) {
    if (call.Count() != 2)
        return call.Answer(false);
    const bool on = pagearg::Flag(call.At(0));
    const unsigned int user = call.At(1)->GetUIntValue();
    LOGI << "SpotlightVideo userid " << user << ",bSpotlight " << on;
    // The id goes in wParam and the switch in lParam: user 5 with true arrives as (5, 1).
    return Posted(call, WM_UI_SPOTLIGHT_VIDEO, user, on ? 1 : 0);
}

bool MuteAudio(BridgeCall& call) {
    // The lambda has no captures and gets both values from OnUser, which calls it only with a
    // manager and a readable id. The three functions below work the same way.
    return OnUser(call, "MuteAudio",
                  [](CMeetingServiceMgr& m, unsigned int user) { return m.MuteAudio(user); });
}

bool UnMuteAudio(BridgeCall& call) {
    return OnUser(call, "UnMuteAudio",
                  [](CMeetingServiceMgr& m, unsigned int user) { return m.UnMuteAudio(user); });
}

bool AskAttendeeToStartVideo(BridgeCall& call) {
    return OnUser(call, "AskAttendeeToStartVideo",
                  [](CMeetingServiceMgr& m, unsigned int user) { return m.AskAttendeeToStartVideo(user); });
}

bool StopAttendeeVideo(BridgeCall& call) {
    return OnUser(call, "StopAttendeeVideo",
                  [](CMeetingServiceMgr& m, unsigned int user) { return m.StopAttendeeVideo(user); });
}

bool MuteAllAudio(BridgeCall& call) {
    return OnMeeting(call, [](CMeetingServiceMgr& m) { return m.MuteAllAudio(); });
}

bool UnMuteAllAudio(BridgeCall& call) {
    return OnMeeting(call, [](CMeetingServiceMgr& m) { return m.UnMuteAllAudio(); });
}

bool MuteVideo(BridgeCall& call) {
    return OnMeeting(call, [](CMeetingServiceMgr& m) { return m.MuteVideo(); });
}

bool UnMuteVideo(BridgeCall& call) {
    return OnMeeting(call, [](CMeetingServiceMgr& m) { return m.UnMuteVideo(); });
}

bool EnableMuteOnEntry(BridgeCall& call) {
    if (call.Count() != 1)
        return call.Answer(false);
    const bool enable = pagearg::Flag(call.At(0));
    LOGI << "EnableMuteOnEntry enable " << enable;
    // Here the flag is in wParam, as in EnablePlayChimeWhenEnterOrExit, unlike SpotlightVideo,
    // where wParam holds the user.
    return Posted(call, WM_WEB_MUTE_ON_ENTRY, enable ? 1 : 0);
}

bool EnablePlayChimeWhenEnterOrExit(BridgeCall& call) {
    if (call.Count() != 1)
        return call.Answer(false);
    const bool enable = pagearg::Flag(call.At(0));
    LOGI << "EnablePlayChimeWhenEnterOrExit enable " << enable;
    return Posted(call, WM_WEB_PLAY_CHIME, enable ? 1 : 0);
}

bool LockMeeting(BridgeCall& call) {
    return Posted(call, WM_WEB_LOCK_MEETING);
}

bool UnlockMeeting(BridgeCall& call) {
    return Posted(call, WM_WEB_UNLOCK_MEETING);
}

// SetAsHost and RemoveUser: one user id, posted in wParam.
bool PostForUser(BridgeCall& call, UINT message, const char* logName) {
    // Unlike OnUser this needs no meeting manager, since the main window does the work; the page
    // may get true before anything has changed in the meeting.
    std::optional<unsigned int> user = call.Count() == 1 ? pagearg::UserId(call.At(0)) : std::nullopt;
    if (!user)
        return call.Answer(false);
    LOGI << logName << " userid=" << *user;
    return Posted(call, message, *user);
}

bool SetAsHost(BridgeCall& call) {
    return PostForUser(call, WM_WEB_SET_AS_HOST, "SetAsHost");
}

bool RemoveUser(BridgeCall& call) {
    return PostForUser(call, WM_WEB_REMOVE_USER, "RemoveUser");
}

bool ChangeUserName(BridgeCall& call) {
    // Only the argument count and the id can cause a refusal. A name that is not a string reads as
    // empty text and is still posted.
    std::optional<unsigned int> user = call.Count() == 2 ? pagearg::UserId(call.At(0)) : std::nullopt;
    if (!user)
        return call.Answer(false);
    auto name = std::make_unique<std::wstring>(pagearg::Text(call.At(1)));
    // Logged first, because moving name into the post leaves it null.
    LOGI << "ChangeUserName userid=" << *user << ",userName=" << *name;
    pagemsg::PostWithWParam(WM_WEB_CHANGE_USER_NAME, std::move(name), *user);
    return call.Answer(true);
}

bool SendChatTo(BridgeCall& call) {
    std::optional<unsigned int> receiver = call.Count() == 2 ? pagearg::UserId(call.At(0)) : std::nullopt;
    CMeetingServiceMgr* meeting = Meeting();
    HLVSDK::IMeetingChatController* chat = meeting ? meeting->GetChatController() : nullptr;
    if (!receiver || !chat)
        return call.Answer(false);
    const std::wstring text = pagearg::Text(call.At(1));
    // This call reaches the engine directly, so true means that it accepted the text, unlike the
    // webinar chat below, which is only posted.
    return call.Answer(chat->SendChatTo(*receiver, text.c_str()) == HLVSDK::SDKERR_OK);
}

// The record and its text go to the main window, which sends them through the engine.
bool SendChat4WebinarMeeting(BridgeCall& call) {
    if (call.Count() != 3 || !Meeting())
        return call.Answer(false);
    std::optional<unsigned int> user = pagearg::UserId(call.At(0));
    std::optional<int32_t> type = pagearg::Type(call.At(2));
    if (!user || !type)
        return call.Answer(false);
    auto message = std::make_unique<HLVSDK::WebinarChatMessage>();
    message->messageType = *type;
    // The field is signed: an id above 2147483647 turns negative, so 4294967295 is stored as -1,
    // and a cast back to unsigned gives the id again.
    message->receiverUserId = static_cast<int32_t>(*user);
    auto text = std::make_unique<std::wstring>(pagearg::Text(call.At(1)));
    // One message carries two heap objects. On success the main window owns both and must delete
    // them, so the pointers are released here; on failure they stay with the unique_ptrs and are
    // freed at the end of the function. Releasing before the post would leak them whenever it
    // failed.
    if (pagemsg::Post(WM_WEB_SEND_WEBINAR_CHAT, reinterpret_cast<WPARAM>(message.get()),
                      reinterpret_cast<LPARAM>(text.get()))) {
        message.release();
        text.release();
    }
    return call.Answer(true);
}

bool GetChatStatus(BridgeCall& call) {
    CMeetingServiceMgr* meeting = Meeting();
    HLVSDK::IMeetingChatController* chat = meeting ? meeting->GetChatController() : nullptr;
    const HLVSDK::ChatStatus* status = chat ? chat->GetChatStatus() : nullptr;
    // A missing manager, controller or status leaves the page with undefined.
    if (!status)
        return true;
    Json::Value json;
    {
        json["is_chat_off"] = status->isChatOff;
        json["is_webinar_attendee"] = status->isWebinarAttendee;
        json["is_webinar_meeting"] = status->isWebinarMeeting;
        // The two flags decide which permission group applies, and with it which members the page
        // finds. isWebinarMeeting true and isWebinarAttendee false selects other, which has no
        // can_chat; outside a webinar normal is used whatever isWebinarAttendee says. The page
        // must therefore check the first three members before reading the rest.
        if (status->isWebinarMeeting && status->isWebinarAttendee) {
            const auto& p = status->permissions.attendee;
            json["can_chat"] = p.canChat;
            json["can_chat_to_all_panellist_and_attendee"] = p.canChatToAllPanelistsAndAttendees;
            json["can_chat_to_all_panellist"] = p.canChatToAllPanelists;
        } else if (status->isWebinarMeeting) {
            const auto& p = status->permissions.other;
            json["can_chat_to_all_panellist"] = p.canChatToAllPanelists;
            json["can_chat_to_all_panellist_and_attendee"] = p.canChatToAllPanelistsAndAttendees;
            json["can_chat_to_individual"] = p.canChatToIndividual;
        } else {
            const auto& p = status->permissions.normal;
            json["can_chat_to_all"] = p.canChatToAll;
            json["can_chat_to_individual"] = p.canChatToIndividual;
            json["is_only_can_chat_to_host"] = p.onlyCanChatToHost;
        }
    }
    return call.AnswerUtf8(JsonToString(json));
}

HLVSDK::IMeetingWebinarController* Webinar() {
    CMeetingServiceMgr* meeting = Meeting();
    return meeting ? meeting->getWebinarController() : nullptr;
}

bool PromptORDeprompt(BridgeCall& call) {
    HLVSDK::IMeetingWebinarController* webinar = Webinar();
    if (call.Count() != 2 || !webinar)
        return call.Answer(false);
    std::optional<unsigned int> user = pagearg::UserId(call.At(0));
    std::optional<int32_t> type = pagearg::Type(call.At(1));
    // Type 0 promotes an attendee and 1 demotes a panelist. The range test must stay ahead of the
    // choice below, which would treat a type such as 2 as a demotion.
    if (!user || !type || (*type != 0 && *type != 1))
        return call.Answer(false);
    const HLVSDK::SDKError result =
        *type == 0 ? webinar->PromptAttendee2Panelist(*user) : webinar->DepromptPanelist2Attendee(*user);
    return call.Answer(result == HLVSDK::SDKERR_OK);
}

bool AllowOrDisallowAttendeeTalk(BridgeCall& call) {
    if (call.Count() != 2)
        return call.Answer(false);
    std::optional<unsigned int> user = pagearg::UserId(call.At(0));
    std::optional<int32_t> type = pagearg::Type(call.At(1));
    if (!user || !type)
        return call.Answer(false);
    // The type is passed on in lParam without a range check, so its meaning and limits are up to
    // the main window.
    return Posted(call, WM_UI_WEBINAR_ATTENDEE_TALK, *user, *type);
}

// AllowOrDisallowPanelistStartVideo and AllowOrDisallowAttendeeChat: one type in wParam.
bool PostType(BridgeCall& call, UINT message) {
    std::optional<int32_t> type = call.Count() == 1 ? pagearg::Type(call.At(0)) : std::nullopt;
    if (!type)
        return call.Answer(false);
    return Posted(call, message, static_cast<WPARAM>(*type));
}

bool AllowOrDisallowPanelistStartVideo(BridgeCall& call) {
    return PostType(call, WM_UI_WEBINAR_PANELIST_VIDEO);
}

bool AllowOrDisallowAttendeeChat(BridgeCall& call) {
    return PostType(call, WM_UI_WEBINAR_ATTENDEE_CHAT);
}

bool RaiseHand(BridgeCall& call) {
    // RaiseHand, LowerAllHands and LowerHand share one message and differ in lParam: 2 raises, 1
    // lowers all, and 0 lowers the hand of the user in wParam. Only LowerHand sends a user id; the
    // other two send 0 there.
    return Posted(call, WM_WEB_RAISE_HAND, 0, 2);
}

bool LowerAllHands(BridgeCall& call) {
    return Posted(call, WM_WEB_RAISE_HAND, 0, 1);
}

bool LowerHand(BridgeCall& call) {
    std::optional<unsigned int> user = call.Count() == 1 ? pagearg::UserId(call.At(0)) : std::nullopt;
    if (!user)
        return call.Answer(false);
    return Posted(call, WM_WEB_RAISE_HAND, *user, 0);
}

bool IsSupportAttendeeTalk(BridgeCall& call) {
    HLVSDK::IMeetingWebinarController* webinar = Webinar();
    return webinar ? call.Answer(webinar->IsSupportAttendeeTalk()) : true;
}

bool GetMeetingStatusHandler(BridgeCall& call) {
    CMeetingServiceMgr* meeting = Meeting();
    return meeting ? call.Answer(meeting->IsInMeeting(false)) : true;
}

bool GetWebinarMeetingStatus(BridgeCall& call) {
    HLVSDK::IMeetingWebinarController* webinar = Webinar();
    if (!webinar)
        return true;
    LOGI << "webinarCtrl";
    Json::Value json;
    // Without a status from the engine the two members are absent, but the page still gets a text
    // answer, unlike the undefined it gets without a controller.
    if (const HLVSDK::WebinarMeetingStatus* status = webinar->GetWebinarMeetingStatus()) {
        json["allow_attendee_chat"] = status->allowAttendeeChat;
        json["allow_panellist_start_video"] = status->allowPanelistStartVideo;
    }
    const std::string text = JsonToString(json);
    LOGI << "webinar meeting status : " << text;
    return call.AnswerUtf8(text);
}

// SwitchToVideoWall and SwtichToAcitveSpeaker: a view of the engine's meeting window.
template <class Operation>
bool OnMeetingWindow(BridgeCall& call, Operation operation) {
    CMeetingServiceMgr* meeting = Meeting();
    HLVSDK::IMeetingUIController* ui = meeting ? meeting->GetUIController() : nullptr;
    return call.Answer(ui && operation(*ui) == HLVSDK::SDKERR_OK);
}

bool SwitchToVideoWall(BridgeCall& call) {
    return OnMeetingWindow(call, [](HLVSDK::IMeetingUIController& ui) { return ui.SwitchToVideoWall(); });
}

bool SwtichToAcitveSpeaker(BridgeCall& call) {
    return OnMeetingWindow(call, [](HLVSDK::IMeetingUIController& ui) { return ui.SwitchToActiveSpeaker(); });
}

bool RecodingPermission(BridgeCall& call) {
    std::optional<unsigned int> user = call.Count() == 2 ? pagearg::UserId(call.At(0)) : std::nullopt;
    if (!user)
        return call.Answer(false);
    // With the manager present, the id goes in wParam and the flag in lParam. The answer below is
    // true for any readable id, so it confirms the arguments, not the change.
    if (Meeting())
        pagemsg::Post(WM_WEB_RECORDING_PERMISSION, *user, pagearg::Flag(call.At(1)) ? 1 : 0);
    return call.Answer(true);
}

bool CanUnMuteBySelf(BridgeCall& call) {
    return OnMeeting(call, [](CMeetingServiceMgr& m) { return m.CanUnMuteBySelf(); });
}

bool SaveChatHistory(BridgeCall& call) {
    return Posted(call, WM_WEB_SAVE_CHAT);
}

bool JoinVoiceMeeting(BridgeCall& call) {
    if (call.Count() != 1)
        return call.Answer(false);
    if (!call.IsString(0))
        return true;
    const std::wstring id = pagearg::Text(call.At(0));
    // The id is stored before the message goes out, because the message carries no parameters and
    // the main window can start on it at once. GetVoiceMeetingID reads the same stored value back.
    gdata::GlobalData::getInstance().setTelephoneID(id);
    LOGI << "voice meeting id : " << id;
    return Posted(call, WM_WEB_JOIN_VOICE_MEETING);
}

bool GetVoiceMeetingID(BridgeCall& call) {
    return call.Answer(gdata::GlobalData::getInstance().getTelephoneID());
}

bool GetAuthority(BridgeCall& call) {
    auto user = gdata::GlobalData::getInstance().getLoginInfo();
    return user ? call.Answer(user->Authority) : true;
}

}  // namespace

const std::vector<PageFunction>& MeetingPageFunctions() {
    // Filled on the first call and kept for the life of the process, so the reference stays valid.
    // The strings are the names the page calls and can differ from the C++ ones: saveChatHistory
    // runs SaveChatHistory, and getMeetingStatusHandler runs GetMeetingStatusHandler.
    static const std::vector<PageFunction> functions = {
        {L"GetMeetingParticipants", GetMeetingParticipants},
        {L"SpotlightVideo", SpotlightVideo},
        {L"MuteAudio", MuteAudio},
        {L"UnMuteAudio", UnMuteAudio},
        {L"AskAttendeeToStartVideo", AskAttendeeToStartVideo},
        {L"StopAttendeeVideo", StopAttendeeVideo},
        {L"MuteAllAudio", MuteAllAudio},
        {L"UnMuteAllAudio", UnMuteAllAudio},
        {L"MuteVideo", MuteVideo},
        {L"UnMuteVideo", UnMuteVideo},
        {L"EnableMuteOnEntry", EnableMuteOnEntry},
        {L"EnablePlayChimeWhenEnterOrExit", EnablePlayChimeWhenEnterOrExit},
        {L"LockMeeting", LockMeeting},
        {L"UnlockMeeting", UnlockMeeting},
        {L"SetAsHost", SetAsHost},
        {L"RemoveUser", RemoveUser},
        {L"ChangeUserName", ChangeUserName},
        {L"SendChatTo", SendChatTo},
        {L"SendChat4WebinarMeeting", SendChat4WebinarMeeting},
        {L"GetChatStatus", GetChatStatus},
        {L"PromptORDeprompt", PromptORDeprompt},
        {L"AllowOrDisallowAttendeeTalk", AllowOrDisallowAttendeeTalk},
        {L"AllowOrDisallowPanelistStartVideo", AllowOrDisallowPanelistStartVideo},
        {L"AllowOrDisallowAttendeeChat", AllowOrDisallowAttendeeChat},
        {L"RaiseHand", RaiseHand},
        {L"LowerAllHands", LowerAllHands},
        {L"LowerHand", LowerHand},
        {L"IsSupportAttendeeTalk", IsSupportAttendeeTalk},
        {L"getMeetingStatusHandler", GetMeetingStatusHandler},
        {L"GetWebinarMeetingStatus", GetWebinarMeetingStatus},
        {L"SwitchToVideoWall", SwitchToVideoWall},
        {L"SwtichToAcitveSpeaker", SwtichToAcitveSpeaker},
        {L"RecodingPermission", RecodingPermission},
        {L"CanUnMuteBySelf", CanUnMuteBySelf},
        {L"saveChatHistory", SaveChatHistory},
        // The script assigns ChangeUserName a second time; only the entry above ever runs.
        {L"ChangeUserName", ChangeUserName},
        {L"JoinVoiceMeeting", JoinVoiceMeeting},
        {L"GetVoiceMeetingID", GetVoiceMeetingID},
        {L"GetAuthority", GetAuthority},
    };
    return functions;
}
