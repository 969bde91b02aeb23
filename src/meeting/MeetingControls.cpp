// CMeetingServiceMgr: the in-meeting controls, the controllers and participant information it
// hands out, the settings dialog, the UI hooker and the raw-audio subscription. Each control is
// one engine call that counts only when the engine answers 0.

#include "core/Log.h"
#include "core/Redact.h"
#include "meeting/MeetingServiceMgr.h"

namespace {

using HLVSDK::SDKERR_OK;

bool Ok(int code) {
    return code == SDKERR_OK;
}

}  // namespace

// ---- Audio ----

bool CMeetingServiceMgr::MuteAudio(unsigned int userId) {
    // The checks run left to right, so the engine is reached only with an audio controller and
    // inside a meeting. The second argument is true here but false in MuteAllAudio and MuteSelf,
    // so the three calls are not interchangeable.
    return audio_ && IsInMeeting(false) && Ok(audio_->MuteAudio(userId, true));
}

bool CMeetingServiceMgr::UnMuteAudio(unsigned int userId) {
    return audio_ && IsInMeeting(false) && Ok(audio_->UnMuteAudio(userId));
}

bool CMeetingServiceMgr::MuteAllAudio() {
    if (!audio_ || !IsInMeeting(false))
        return false;
    // User id 0 addresses everybody, here and in UnMuteAllAudio. A caller of MuteAudio or
    // UnMuteAudio that means one participant must therefore pass a real id.
    int code = audio_->MuteAudio(0, false);
    LOGI << "mute all audio ret : " << code;
    return Ok(code);
}

bool CMeetingServiceMgr::UnMuteAllAudio() {
    return audio_ && IsInMeeting(false) && Ok(audio_->UnMuteAudio(0));
}

// Calls act for each list entry that the engine marks as this user, without stopping at the first.
// participants_ needs no check of its own: GetParticipantsList returns a list only when that
// pointer is set, and a null list ends the loop before its first round.
template <class Act>
void CMeetingServiceMgr::ForEachMySelf(Act act) {
    HLVSDK::IList<unsigned int>* list = GetParticipantsList();
    for (int i = 0; list && i < list->GetCount(); ++i) {
        HLVSDK::IUserInfo* user = participants_->GetUserByUserID(list->GetItem(i));
        if (user && user->IsMySelf())
            act(user->GetUserID());
    }
}

// True means that the request could be made, not that it took effect: the engine's answers are not
// looked at, and the result is also true when the list holds no entry for this user.
bool CMeetingServiceMgr::MuteSelf() {
    if (!audio_ || !IsInMeeting(false))
        return false;
    ForEachMySelf([this](unsigned int self) { audio_->MuteAudio(self, false); });
    return true;
}

// The result has the same limited meaning as in MuteSelf.
bool CMeetingServiceMgr::UnMuteSelf() {
    if (!audio_ || !IsInMeeting(false))
        return false;
    ForEachMySelf([this](unsigned int self) { audio_->UnMuteAudio(self); });
    return true;
}

bool CMeetingServiceMgr::JoinAudio() {
    return audio_ && IsInMeeting(false) && Ok(audio_->JoinVoip());
}

// A question rather than a command, so it skips the in-meeting check and returns the engine's
// answer directly.
bool CMeetingServiceMgr::CanUnMuteBySelf() {
    return meetingService_ && audio_ && audio_->CanUnMuteBySelf();
}

bool CMeetingServiceMgr::EnableMuteOnEntry(bool enable) {
    if (!audio_ || !IsInMeeting(false) || !Ok(audio_->EnableMuteOnEntry(enable)))
        return false;
    // The remembered option changes only after the engine has accepted it, so a refusal leaves the
    // previous value. onMeetingStatusChanged sets it back to false when the meeting fails or ends.
    muteOnEntry_ = enable;
    return true;
}

bool CMeetingServiceMgr::EnablePlayChimeWhenEnterOrExit(bool enable) {
    if (!audio_ || !IsInMeeting(false) || !Ok(audio_->EnablePlayChimeWhenEnterOrExit(enable)))
        return false;
    // Kept by the same rule as muteOnEntry_, and reset at the same moment.
    chimeOnEnterOrExit_ = enable;
    return true;
}

// ---- Video ----

bool CMeetingServiceMgr::MuteVideo() {
    return video_ && IsInMeeting(false) && Ok(video_->MuteVideo());
}

bool CMeetingServiceMgr::UnMuteVideo() {
    return video_ && IsInMeeting(false) && Ok(video_->UnmuteVideo());
}

bool CMeetingServiceMgr::StopAttendeeVideo(unsigned int userId) {
    return video_ && IsInMeeting(false) && Ok(video_->StopAttendeeVideo(userId));
}

bool CMeetingServiceMgr::AskAttendeeToStartVideo(unsigned int userId) {
    return video_ && IsInMeeting(false) && Ok(video_->AskAttendeeToStartVideo(userId));
}

bool CMeetingServiceMgr::SpotlightVideo(bool on, unsigned int userId) {
    if (!video_ || !IsInMeeting(false) || !Ok(video_->SpotlightVideo(on, userId)))
        return false;
    // -1 stands for no spotlight. SpotlightVideo(true, 42) stores 42, while SpotlightVideo(false,
    // 42) stores -1 whatever the id. onSpotlightVideoChangeNotification writes the same field by
    // the same rule, so the two must stay in step.
    spotlightUser_ = on ? static_cast<int>(userId) : -1;
    return true;
}

// ---- Participants, host rights, lock ----

bool CMeetingServiceMgr::SetAsHost(unsigned int userId) {
    // The controller is asked for on each call instead of using participants_, so this works from
    // meetingService_ alone. There is no in-meeting check; the engine's answer decides.
    HLVSDK::IMeetingParticipantsController* controller =
        meetingService_ ? meetingService_->GetParticipantsController() : nullptr;
    return controller && Ok(controller->MakeHost(userId));
}

// Finds its controller the way SetAsHost does, and a missing service or controller gives false.
bool CMeetingServiceMgr::RemoveUser(unsigned int userId) {
    HLVSDK::IMeetingParticipantsController* controller =
        meetingService_ ? meetingService_->GetParticipantsController() : nullptr;
    return controller && Ok(controller->ExpelUser(userId));
}

bool CMeetingServiceMgr::ChangeUserName(unsigned int userId, const std::wstring& name, bool save) {
    return meetingService_ && participants_ && Ok(participants_->ChangeUserName(userId, name.c_str(), save));
}

bool CMeetingServiceMgr::LockMeeting() {
    return meetingService_ && IsInMeeting(false) && Ok(meetingService_->LockMeeting());
}

bool CMeetingServiceMgr::UnlockMeeting() {
    return meetingService_ && IsInMeeting(false) && Ok(meetingService_->UnlockMeeting());
}

// The first entry marked as this user settles the answer, even if a later one is host. With two
// such entries, the first not host and the second host, this returns false and CheckMySelfIsHost
// returns true.
bool CMeetingServiceMgr::IsMySelfHost() {
    HLVSDK::IList<unsigned int>* list = GetParticipantsList();
    for (int i = 0; list && i < list->GetCount(); ++i) {
        HLVSDK::IUserInfo* user = participants_->GetUserByUserID(list->GetItem(i));
        if (user && user->IsMySelf())
            return user->IsHost();
    }
    return false;
}

// Goes on past entries of this user that are not host, so one host entry anywhere in the list is
// enough.
bool CMeetingServiceMgr::CheckMySelfIsHost() {
    HLVSDK::IList<unsigned int>* list = GetParticipantsList();
    for (int i = 0; list && i < list->GetCount(); ++i) {
        HLVSDK::IUserInfo* user = participants_->GetUserByUserID(list->GetItem(i));
        if (user && user->IsMySelf() && user->IsHost())
            return true;
    }
    return false;
}

// Null when the service or the participants controller is absent. The loops in this file rely on
// this: a list that is not null proves that participants_ can be used.
HLVSDK::IList<unsigned int>* CMeetingServiceMgr::GetParticipantsList() {
    return meetingService_ && participants_ ? participants_->GetParticipantsList() : nullptr;
}

HLVSDK::IUserInfo* CMeetingServiceMgr::GetUserInfoByUserID(unsigned int userId) {
    return meetingService_ && participants_ ? participants_->GetUserByUserID(userId) : nullptr;
}

// ---- Recording, sharing, live stream ----

bool CMeetingServiceMgr::AllowLocalRecording(unsigned int userId) {
    // The id is stored before the checks, so it names the user of the latest request even when the
    // engine was not called or refused.
    recordingUser_ = userId;
    if (!meetingService_ || !recording_)
        return false;
    int code = recording_->AllowLocalRecording(userId);
    LOGI << "AllowLocalRecording : " << userId << ", ret = " << code;
    return Ok(code);
}

bool CMeetingServiceMgr::DisAllowLocalRecording(unsigned int userId) {
    // Shares the field with AllowLocalRecording, so it does not tell which of the two requests
    // came last.
    recordingUser_ = userId;
    if (!meetingService_ || !recording_)
        return false;
    int code = recording_->DisallowLocalRecording(userId);
    LOGI << "DisAllowLocalRecording : " << userId << ", ret = " << code;
    return Ok(code);
}

// A missing service, missing recording settings and a null path all give an empty string, so
// callers cannot tell these cases apart.
std::wstring CMeetingServiceMgr::GetRecordingFolder() {
    HLVSDK::IRecordingSettingContext* recording =
        settingService_ ? settingService_->GetRecordingSettings() : nullptr;
    const wchar_t* folder = recording ? recording->GetRecordingPath() : nullptr;
    return folder ? std::wstring(folder) : std::wstring();
}

bool CMeetingServiceMgr::StopShare() {
    return share_ && IsInMeeting(false) && Ok(share_->StopShare());
}

// The request is taken by value, which keeps the strings behind the c_str() pointers alive for the
// whole engine call. A failure is only logged; the caller gets no result.
void CMeetingServiceMgr::StartLiveStreamWithSteamingURL(LiveStreamRequest request) {
    if (!meetingService_ || !liveStream_)
        return;
    // The stream key never reaches the log.
    LOGI << "streaming url " << hlog::RedactUrl(request.streamingUrl) << ", broadcast url "
         << hlog::RedactUrl(request.broadcastUrl);
    int code = liveStream_->StartLiveStreamWithSteamingURL(
        request.streamingUrl.c_str(), request.streamKey.c_str(), request.broadcastUrl.c_str());
    if (!Ok(code)) {
        LOGE << " error code " << code;
    }
}

void CMeetingServiceMgr::StopLiveStream() {
    if (!meetingService_ || !liveStream_)
        return;
    int code = liveStream_->StopLiveStream();
    if (!Ok(code)) {
        LOGE << "StopLiveStream error code " << code;
    }
}

// ---- Controllers, user interface, hooker, raw audio ----

HLVSDK::IMeetingWebinarController* CMeetingServiceMgr::getWebinarController() {
    LOGI << "getWebinarController";
    // Hands out the cached pointer without asking the engine again, so it is null as long as
    // webinar_ is not set.
    return webinar_;
}

// Must run before GetWaitingRoomUserInfoByID can find anybody, since that reads the pointer cached
// here. Running it again replaces the pointer, with null if the service has no such controller.
void CMeetingServiceMgr::InitWaitingRoomController() {
    if (!meetingService_)
        return;
    waitingRoom_ = meetingService_->GetWaitingRoomController();
    // Registers this object as the receiver of the waiting-room events.
    if (waitingRoom_)
        waitingRoom_->SetEvent(this);
}

HLVSDK::IUserInfo* CMeetingServiceMgr::GetWaitingRoomUserInfoByID(unsigned int userId) {
    return meetingService_ && waitingRoom_ ? waitingRoom_->GetWaitingRoomUserInfoByID(userId) : nullptr;
}

// Pages ask from the renderer thread: the engine's controller is handed out as it is, and the
// one Init cached for the main thread is left alone.
HLVSDK::IMeetingUIController* CMeetingServiceMgr::GetUIController() {
    return meetingService_ ? meetingService_->GetUIController() : nullptr;
}

// Returns the engine's code itself, not a bool, so 0 is success here. Without the cached
// controller the answer is 7, which cannot be mistaken for success.
int CMeetingServiceMgr::SetShareUIOption(bool value) {
    constexpr int kNoUIController = 7;
    return ui_ ? ui_->ShowSharingToolbar(value) : kNoUIController;
}

// Feature A is the redirection of the invite button. Without a configuration object the request is
// dropped silently.
void CMeetingServiceMgr::EnableMeetingUIFeatureA(bool enable) {
    if (HLVSDK::IMeetingConfiguration* configuration = GetMeetingConfiguration())
        configuration->RedirectClickInviteButton(enable);
}

// Feature B is the redirection of the end-meeting button, with the same silent drop.
void CMeetingServiceMgr::EnableMeetingUIFeatureB(bool enable) {
    if (HLVSDK::IMeetingConfiguration* configuration = GetMeetingConfiguration())
        configuration->RedirectClickEndMeetingButton(enable);
}

void CMeetingServiceMgr::ShowSettingDlg(HLVSDK::ShowSettingDlgParam& placement) {
    if (!meetingService_ || !settingService_)
        return;
    // The page choices are applied before the dialog is shown, so they are in place when it opens.
    ApplySettingDialogPages();
    settingService_->ShowSettingDlg(placement);
}

void CMeetingServiceMgr::InitUIHooker() {
    // Starting from null means that a retrieval that delivers nothing leaves hooker_ null, and the
    // event registration is then skipped.
    HLVSDK::IUIHooker* hooker = nullptr;
    HLVSDK::RetrieveUIHooker(&hooker);
    hooker_ = hooker;
    if (hooker_)
        hooker_->SetEvent(this);
}

void CMeetingServiceMgr::SubscribeAudioRawData() {
    rawAudio_ = HLVSDK::GetAudioRawdataHelper();
    // The flag records the engine's answer, so a refused subscription reads as false. The audio
    // itself arrives in onMixedAudioRawDataReceived and onOneWayAudioRawDataReceived.
    if (rawAudio_)
        rawAudioSubscribed_ = Ok(rawAudio_->Subscribe(this));
}

void CMeetingServiceMgr::UnSubscribeAudioRawData() {
    if (!rawAudio_)
        return;
    // The flag is cleared whatever the engine answers, and the helper pointer is kept, so a
    // repeated call reaches the engine again.
    rawAudio_->UnSubscribe();
    rawAudioSubscribed_ = false;
}
