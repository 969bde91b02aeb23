// The meeting engine's in-meeting events (IMeetingserviceMgrEvent), on the main thread (the
// two audio events on the engine's audio thread). This build acts on one of them only: a
// close that waited for the meeting's end happens when the meeting has ended (status 7).
// The other events change nothing here.

#include "ui/main/FrameWnd.h"

namespace {

constexpr int kMeetingStatusEnded = 7;

}  // namespace

void CFrameWnd::onMeetingStatusChanged(int status, int) {
    if (status == kMeetingStatusEnded && m_nPendingCloseCode != -1)
        CloseNow(m_nPendingCloseCode);
}

void CFrameWnd::onRecording2MP4Done(bool, int, const wchar_t*) {}

void CFrameWnd::onRecording2MP4Processing(int) {}

void CFrameWnd::onUserJoin(HLVSDK::IList<unsigned int>*, const wchar_t*) {}

void CFrameWnd::onUserLeft(HLVSDK::IList<unsigned int>*, const wchar_t*) {}

void CFrameWnd::onRemoteControlStatus(int, unsigned int) {}

void CFrameWnd::onSharingStatus(int, unsigned int) {}

void CFrameWnd::onUserAudioStatusChange(HLVSDK::IList<HLVSDK::IUserAudioStatus*>*, const wchar_t*) {}

void CFrameWnd::onRecordingStatus(int) {}

void CFrameWnd::onChatMessage(HLVSDK::IChatMsgInfo*, const wchar_t*) {}

void CFrameWnd::onChatStatusChanged(const HLVSDK::ChatStatus*) {}

void CFrameWnd::onUserVideoStatusChange(unsigned int, int) {}

void CFrameWnd::onHostChangeNotification(unsigned int) {}

void CFrameWnd::onCoHostChanged(unsigned int, bool) {}

void CFrameWnd::onSpotlightVideoChangeNotification(bool, unsigned int) {}

void CFrameWnd::onRecordPriviligeChanged(bool) {}

void CFrameWnd::onLowOrRaiseHandStatusChanged(bool, unsigned int) {}

void CFrameWnd::onUserNameChanged(unsigned int, const wchar_t*) {}

void CFrameWnd::onCalloutStatusNotify(int) {}

void CFrameWnd::onParingH323Result(int, uint64_t) {}

void CFrameWnd::onInviteEntryClicked() {}

void CFrameWnd::onInviteBtnClicked() {}

void CFrameWnd::onOtherUIButtonClicked() {}

void CFrameWnd::onEndMeetingBtnClicked() {}

void CFrameWnd::onAudioBtnClicked(unsigned int, int) {}

void CFrameWnd::onCustomLiveStreamMenuClicked() {}

void CFrameWnd::onWebinarPromptResult(int) {}

void CFrameWnd::onWebinarDepromptResult(int) {}

void CFrameWnd::onWebinarSomeStatus0() {}

void CFrameWnd::onWebinarSomeStatus1() {}

void CFrameWnd::onWebinarSomeStatus2() {}

void CFrameWnd::onWebinarSomeStatus3() {}

void CFrameWnd::onWebinarSomeStatus4() {}

void CFrameWnd::onWebinarSomeStatus5() {}

void CFrameWnd::onAttendeeAudioStatusChange(unsigned int, bool, bool) {}

void CFrameWnd::onUIHookerMessage(int, MSG) {}

void CFrameWnd::onQAConnectStatus(int) {}

void CFrameWnd::onAddQuestion(const wchar_t*, bool) {}

void CFrameWnd::onAddAnswer(const wchar_t*, bool) {}

void CFrameWnd::onQuestionStatus1(const wchar_t*) {}

void CFrameWnd::onQuestionStatus2(const wchar_t*) {}

void CFrameWnd::onQuestionStatus3(const wchar_t*) {}

void CFrameWnd::onQuestionStatus4(const wchar_t*) {}

void CFrameWnd::onQuestionStatus5(const wchar_t*) {}

void CFrameWnd::onQuestionStatus6(const wchar_t*) {}

void CFrameWnd::onUpvoteQuestion(const wchar_t*, bool) {}

void CFrameWnd::onRevokeUpvoteQuestion(const wchar_t*, bool) {}

void CFrameWnd::onQAMeetingStatusChange1(bool) {}

void CFrameWnd::onQAMeetingStatusChange2(bool) {}

void CFrameWnd::onQAMeetingStatusChange3(bool) {}

void CFrameWnd::onQAMeetingStatusChange4(bool) {}

void CFrameWnd::onQARefreshData() {}

void CFrameWnd::onConfigurationNotice(const wchar_t*) {}

void CFrameWnd::onWatingRoomUserJoin(unsigned int) {}

void CFrameWnd::onWatingRoomUserLeft(unsigned int) {}

void CFrameWnd::onLiveStreamStatusChange(int) {}

void CFrameWnd::onMeetingAudioData(HLVSDK::AudioRawData*) {}

void CFrameWnd::onUserAudioData(HLVSDK::AudioRawData*, uint32_t) {}
