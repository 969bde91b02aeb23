// CMeetingServiceMgr: creating and releasing the engine's services, the first-run defaults,
// and starting, joining, leaving and ending meetings.

#include "meeting/MeetingServiceMgr.h"

#include "core/DefaultConfig.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "core/Text.h"

namespace {

using HLVSDK::SDKERR_OK;

// Any status other than these three counts as a running meeting, which is what Join, Start and
// Leave rely on through IsInMeeting.
bool NotInMeeting(int status) {
    return status == HLVSDK::MEETING_STATUS_IDLE || status == HLVSDK::MEETING_STATUS_ENDED ||
           status == HLVSDK::MEETING_STATUS_NOT_IN_MEETING;
}

}  // namespace

// Detaches this object from the engine, but destroys no engine service; that is the work of
// Uninit. After a successful Uninit meetingService_ is null and the whole controller block is
// skipped.
CMeetingServiceMgr::~CMeetingServiceMgr() {
    if (rawAudioSubscribed_)
        UnSubscribeAudioRawData();
    // The hooker has its own pointer and is not cleared by Uninit, so it is stopped and detached
    // whether or not the meeting service still exists.
    if (hooker_) {
        hooker_->Stop();
        hooker_->SetEvent(nullptr);
    }
    // Still registered when Uninit did not run or failed: no event may reach a deleted manager.
    if (meetingService_) {
        meetingService_->SetEvent(nullptr);
        // The configuration is not kept as a member, so it has to be fetched again while the
        // meeting service is still there.
        if (HLVSDK::IMeetingConfiguration* configuration = meetingService_->GetMeetingConfiguration())
            configuration->SetEvent(nullptr);
        // A generic lambda, because the controllers share no common type here. Null is accepted: a
        // controller the engine did not offer is simply passed over.
        auto release = [](auto* controller) {
            if (controller)
                controller->SetEvent(nullptr);
        };
        release(audio_);
        release(chat_);
        release(participants_);
        release(recording_);
        release(remote_);
        release(share_);
        release(video_);
        release(h323Helper_);
        release(ui_);
        release(webinar_);
        release(qaController_);
        release(liveStream_);
        // Init does not fetch this controller, so it may well be null here.
        release(waitingRoom_);
    }
}

// Runs in stages: meeting service, controllers, setting service, then the first-run defaults.
// Join, Start and StartInstantMeeting call it themselves while created_ is false, so a failed
// attempt is repeated on the next of those calls.
bool CMeetingServiceMgr::Init() {
    if (created_)
        return true;
    // A retry after a partial failure keeps the meeting service it already has: creating a
    // second one would leave the first registered with nobody to release it.
    if (!meetingService_ && HLVSDK::CreateMeetingService(&meetingService_) != SDKERR_OK)
        return false;
    if (meetingService_) {
        if (meetingService_->SetEvent(this) != SDKERR_OK)
            return false;
        // Registers the listener and passes the controller through, null included. A missing
        // controller therefore does not fail Init; the member stays null and its users must check
        // it.
        auto take = [](auto* controller, auto* listener) {
            if (controller)
                controller->SetEvent(listener);
            return controller;
        };
        HLVSDK::IMeetingService& service = *meetingService_;
        // The cast selects the listener base that belongs to this controller. This class has many
        // such bases at different addresses, so the pointer must be converted to the right one.
        audio_ = take(service.GetAudioController(), static_cast<HLVSDK::IMeetingAudioCtrlEvent*>(this));
        chat_ = take(service.GetChatController(), static_cast<HLVSDK::IMeetingChatCtrlEvent*>(this));
        participants_ = take(service.GetParticipantsController(),
                             static_cast<HLVSDK::IMeetingParticipantsCtrlEvent*>(this));
        recording_ =
            take(service.GetRecordingController(), static_cast<HLVSDK::IMeetingRecordingCtrlEvent*>(this));
        remote_ = take(service.GetRemoteController(), static_cast<HLVSDK::IMeetingRemoteCtrlEvent*>(this));
        share_ = take(service.GetShareController(), static_cast<HLVSDK::IMeetingShareCtrlEvent*>(this));
        video_ = take(service.GetVideoController(), static_cast<HLVSDK::IMeetingVideoCtrlEvent*>(this));
        h323Helper_ = take(service.GetH323Helper(), static_cast<HLVSDK::IMeetingH323HelperEvent*>(this));
        ui_ = take(service.GetUIController(), static_cast<HLVSDK::IMeetingUIControllerEvent*>(this));
        webinar_ = take(service.GetWebinarController(), static_cast<HLVSDK::IMeetingWebinarCtrlEvent*>(this));
        qaController_ =
            take(service.GetQAController(), static_cast<HLVSDK::IMeetingQAControllerEvent*>(this));
        liveStream_ =
            take(service.GetLiveStreamController(), static_cast<HLVSDK::IMeetingLiveStreamCtrlEvent*>(this));
    }
    // The same guard as for the meeting service: a setting service left from an earlier attempt is
    // reused, not created twice.
    if (!settingService_ && HLVSDK::CreateSettingService(&settingService_) != SDKERR_OK)
        return false;
    if (settingService_) {
        if (HLVSDK::IAudioSettingContext* audio = settingService_->GetAudioSettings())
            audio->EnableAutoJoinAudio(true);
        ApplySettingDialogPages();
    }
    if (HLVSDK::IMeetingConfiguration* configuration = GetMeetingConfiguration())
        configuration->SetEvent(this);
    // Catches a creation that reported success but delivered no object; the lines below use the
    // pointer unchecked.
    if (!settingService_)
        return false;
    if (HLVSDK::ISettingUIStrategy* strategy = settingService_->GetSettingUIStrategy())
        strategy->ShowAdvancedFeatureTab(true);

    if (HLVSDK::IRecordingSettingContext* recording = settingService_->GetRecordingSettings()) {
        std::wstring folder = GetDocumentsDir() + L"/hlv";
        // An empty entry marks the first run. Once it is written, later runs skip the block, so a
        // folder chosen since then is not reset to the default.
        if (ReadDefaultConfig("RecordingSettings").empty()) {
            // The same folder in two encodings: UTF-8 for the configuration entry, wide characters
            // for the engine.
            WriteDefaultConfig("RecordingSettings", Utf8Path(folder));
            EnsureDirectory(folder);  // not reported: the engine gets the path all the same
            recording->SetRecordingPath(folder.c_str());
        }
    }
    if (HLVSDK::IVideoSettingContext* video = settingService_->GetVideoSettings()) {
        // Only emptiness is tested, not the value: the stored "false" is a non-empty text and
        // already counts as done. The two video defaults have separate entries, so one can be
        // applied without the other.
        if (ReadDefaultConfig("EnableVideoPreviewDialog").empty()) {
            WriteDefaultConfig("EnableVideoPreviewDialog", "false");
            video->EnableVideoPreviewDialog(false);
        }
        if (ReadDefaultConfig("EnableAutoTurnOffVideoWhenJoinMeeting").empty()) {
            WriteDefaultConfig("EnableAutoTurnOffVideoWhenJoinMeeting", "true");
            video->SetVideoOffWhenJoin(true);
        }
    }
    // Set last, so that any early return above leaves it false and the next Init goes through the
    // stages again.
    created_ = true;
    return true;
}

// Fixes which pages the engine's setting dialog shows. All but one are constant; the virtual
// background page depends on whether the engine supports it, and a missing background context
// hides it.
void CMeetingServiceMgr::ApplySettingDialogPages() {
    if (!settingService_)
        return;
    HLVSDK::IVirtualBackgroundSettingContext* background = settingService_->GetVirtualBackgroundSettings();
    bool backgroundPage = background && background->IsSupportVirtualBackground();
    HLVSDK::ISettingUIStrategy* strategy = settingService_->GetSettingUIStrategy();
    if (!strategy)
        return;
    HLVSDK::SettingDlgPages pages;
    pages.general = pages.audio = pages.video = pages.recording = true;
    pages.virtualBackground = backgroundPage;
    pages.statistics = true;
    pages.accessibility = false;
    pages.screenShare = true;
    pages.advancedFeatures = pages.feedback = pages.profile = false;
    strategy->ConfigurePages(pages);
}

// Teardown has a fixed order: raw audio, meeting service, setting service. If the meeting service
// cannot be destroyed, its pointers stay, so that the destructor can still detach the listeners.
bool CMeetingServiceMgr::Uninit() {
    if (!created_)
        return true;
    // Cleared before the teardown, so GetMeetingStatus answers 0 from here on, even if a service
    // then fails to go.
    created_ = false;
    // Raw audio may still be arriving on the engine's audio thread.
    if (rawAudioSubscribed_)
        UnSubscribeAudioRawData();
    int meetingCode = HLVSDK::DestroyMeetingService(meetingService_);
    int settingCode = SDKERR_OK;
    if (meetingCode == SDKERR_OK) {
        settingCode = HLVSDK::DestroySettingService(settingService_);
        // The controllers went with the meeting service.
        meetingService_ = nullptr;
        // These pointers would dangle otherwise; null makes the getters and null checks treat the
        // controllers as absent.
        audio_ = nullptr;
        chat_ = nullptr;
        participants_ = nullptr;
        recording_ = nullptr;
        remote_ = nullptr;
        share_ = nullptr;
        video_ = nullptr;
        h323Helper_ = nullptr;
        ui_ = nullptr;
        webinar_ = nullptr;
        qaController_ = nullptr;
        liveStream_ = nullptr;
        waitingRoom_ = nullptr;
        // On failure the pointer is kept, and a later Init continues with this setting service.
        if (settingCode == SDKERR_OK)
            settingService_ = nullptr;
    }
    return meetingCode == SDKERR_OK && settingCode == SDKERR_OK;
}

// Waits for a raw audio delivery in progress, which holds the same mutex. A sink must therefore
// not call this from its raw audio callback: std::mutex is not recursive and the thread would
// block itself.
void CMeetingServiceMgr::SetEvent(IMeetingserviceMgrEvent* sink) {
    std::lock_guard<std::mutex> lock(audioSinkMutex_);
    sink_ = sink;
}

// Example: window B registers while window A is closing. A then passes itself, the stored sink is
// B, the comparison fails and B stays registered.
void CMeetingServiceMgr::ClearEvent(IMeetingserviceMgrEvent* sink) {
    std::lock_guard<std::mutex> lock(audioSinkMutex_);
    IMeetingserviceMgrEvent* expected = sink;
    sink_.compare_exchange_strong(expected, nullptr);
}

// Asks the engine on each call and keeps no state of its own. Without a meeting service the answer
// is false and nothing is logged.
bool CMeetingServiceMgr::IsInMeeting(bool log) {
    if (!meetingService_)
        return false;
    int status = meetingService_->GetMeetingStatus();
    if (log) {
        LOGI << "IsInMeeting : " << status;
    }
    return !NotInMeeting(status);
}

// Stricter than IsInMeeting: it also needs created_, so after a partial Init it answers 0 even
// though the service exists.
int CMeetingServiceMgr::GetMeetingStatus() {
    return created_ && meetingService_ ? meetingService_->GetMeetingStatus() : 0;
}

HLVSDK::IMeetingInfo* CMeetingServiceMgr::GetMeetingInfo() {
    return meetingService_ ? meetingService_->GetMeetingInfo() : nullptr;
}

HLVSDK::IMeetingConfiguration* CMeetingServiceMgr::GetMeetingConfiguration() {
    return meetingService_ ? meetingService_->GetMeetingConfiguration() : nullptr;
}

// Changes a setting only where the meeting and the user's option differ. With audioOff true and
// muteOnJoin false, muting is switched on; with the reverse, it is switched off if mayTurnOff is
// set and otherwise left on. Video follows the same table. The result is true even if the engine
// refuses a setting.
bool CMeetingServiceMgr::ApplyJoinRules(bool audioOff, bool videoOff, bool muteOnJoin, bool videoOffOnJoin,
                                        bool mayTurnOff) {
    if (!muteOnJoin && audioOff)
        SetMuteAudioWhenJoinMeeting(true);
    else if (muteOnJoin && mayTurnOff && !audioOff)
        SetMuteAudioWhenJoinMeeting(false);
    if (!videoOffOnJoin && videoOff)
        SetTurnOffVideoWhenJoinMeeting(true);
    else if (videoOffOnJoin && mayTurnOff && !videoOff)
        SetTurnOffVideoWhenJoinMeeting(false);
    return true;
}

bool CMeetingServiceMgr::Join(int64_t meetingNumber, bool audioOff, bool videoOff, bool muteOnJoin,
                              bool videoOffOnJoin, const std::wstring& displayName, int joinType,
                              const wchar_t* password) {
    if ((!created_ && !Init()) || !meetingService_)
        return false;
    // Nothing was joined: the caller's pending request must not wait for this meeting.
    if (IsInMeeting(false)) {
        LOGI << "JoinMeeting: a meeting already runs";
        return false;
    }
    HLVSDK::JoinParam param;
    param.userType = HLVSDK::USER_TYPE_SIGNED_IN;
    param.meetingNumber = static_cast<uint64_t>(meetingNumber);
    // Only the pointer is stored, so displayName must live until the engine's Join has returned;
    // the caller's reference ensures that.
    param.displayName = displayName.c_str();
    ApplyJoinRules(audioOff, videoOff, muteOnJoin, videoOffOnJoin, joinType == 1);
    param.videoOff = videoOff;
    // Null and empty both mean no password, and the field keeps its default.
    if (password && *password)
        param.password = password;
    int code = meetingService_->Join(param);
    LOGI << "JoinMeeting result = " << code;
    // Done whatever the code was, so the ids remembered from the previous meeting are gone even
    // after a refused join.
    ClearLeftUsers();
    return code == SDKERR_OK;
}

// Unlike Join, it treats a running meeting as success, and it applies the options before it looks
// for one. A true result therefore does not prove that this meeting number was started.
bool CMeetingServiceMgr::Start(int64_t meetingNumber, bool audioOff, bool videoOff, bool muteOnJoin,
                               bool videoOffOnJoin, int startMode) {
    if (!created_ && !Init())
        return false;
    HLVSDK::StartParam param;
    param.userType = HLVSDK::USER_TYPE_SIGNED_IN;
    param.meetingNumber = static_cast<uint64_t>(meetingNumber);
    ApplyJoinRules(audioOff, videoOff, muteOnJoin, videoOffOnJoin, startMode == 0);
    param.videoOff = videoOff;
    if (settingService_) {
        if (HLVSDK::IAudioSettingContext* audio = settingService_->GetAudioSettings())
            audio->EnableStereoAudio(false);
    }
    if (!meetingService_)
        return false;
    if (IsInMeeting(false))
        return true;
    int code = meetingService_->Start(param);
    LOGI << "StartMeeting result = " << code;
    ClearLeftUsers();
    return code == SDKERR_OK;
}

// Leaves the meeting number at its default and applies no join options, so the user's own audio
// and video settings stay as they are.
bool CMeetingServiceMgr::StartInstantMeeting() {
    if ((!created_ && !Init()) || !meetingService_)
        return false;
    if (IsInMeeting(false))
        return true;
    HLVSDK::StartParam param;
    param.userType = HLVSDK::USER_TYPE_SIGNED_IN;
    int code = meetingService_->Start(param);
    LOGI << "StartMeeting result = " << code;
    ClearLeftUsers();
    return code == SDKERR_OK;
}

bool CMeetingServiceMgr::LeaveMeeting() {
    if (!meetingService_)
        return false;
    if (!IsInMeeting(false))
        return true;
    // The argument is the sole difference from EndMeeting: false leaves alone, true ends the
    // meeting for everybody.
    return meetingService_->Leave(false) == SDKERR_OK;
}

bool CMeetingServiceMgr::EndMeeting() {
    if (!meetingService_)
        return false;
    if (!IsInMeeting(false))
        return true;
    return meetingService_->Leave(true) == SDKERR_OK;
}

// False covers a missing setting service, missing audio settings and a refusal by the engine
// alike.
bool CMeetingServiceMgr::SetMuteAudioWhenJoinMeeting(bool mute) {
    HLVSDK::IAudioSettingContext* audio = settingService_ ? settingService_->GetAudioSettings() : nullptr;
    return audio && audio->SetMuteMicWhenJoin(mute) == SDKERR_OK;
}

bool CMeetingServiceMgr::SetTurnOffVideoWhenJoinMeeting(bool off) {
    HLVSDK::IVideoSettingContext* video = settingService_ ? settingService_->GetVideoSettings() : nullptr;
    return video && video->SetVideoOffWhenJoin(off) == SDKERR_OK;
}

// False can also mean that the setting could not be read, so it does not prove that the option is
// off.
bool CMeetingServiceMgr::IsMuteAudioWhenJoinMeeting() {
    HLVSDK::IAudioSettingContext* audio = settingService_ ? settingService_->GetAudioSettings() : nullptr;
    return audio && audio->IsMuteMicWhenJoin();
}

bool CMeetingServiceMgr::IsTurnOffVideoWhenJoinMeeting() {
    HLVSDK::IVideoSettingContext* video = settingService_ ? settingService_->GetVideoSettings() : nullptr;
    return video && video->IsVideoOffWhenJoin();
}

// Just the meeting id in the title depends on the argument: special true hides it, false shows it.
// Without a configuration nothing is applied, and the caller is not told.
void CMeetingServiceMgr::ApplyMeetingUISettings(bool special) {
    HLVSDK::IMeetingConfiguration* configuration = GetMeetingConfiguration();
    if (!configuration)
        return;
    configuration->EnableInviteButtonOnMeetingUI(true);
    configuration->EnableAutoEndOtherMeetingWhenStartMeeting(false);
    configuration->EnableLeaveMeetingConfirmation(true);
    configuration->EnableEnterAndExitFullScreenButton(true);
    configuration->ShowMeetingIdInTitle(!special);
    configuration->EnableApproveRemoteControlDialog(true);
}

// A set, so a user who leaves twice is kept once.
void CMeetingServiceMgr::AddLeftUser(unsigned int userId) {
    std::lock_guard<std::mutex> lock(leftUsersMutex_);
    leftUsers_.insert(userId);
}

// Returns a copy made under the lock, so the caller can iterate while another thread adds or
// clears ids.
std::set<unsigned int> CMeetingServiceMgr::GetLeftUsers() const {
    std::lock_guard<std::mutex> lock(leftUsersMutex_);
    return leftUsers_;
}

void CMeetingServiceMgr::ClearLeftUsers() {
    std::lock_guard<std::mutex> lock(leftUsersMutex_);
    leftUsers_.clear();
}
