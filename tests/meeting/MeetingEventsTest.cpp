// CMeetingServiceMgr as the engine's event receiver, against the engine stand-in: every event
// the client uses reaches the one sink with its arguments, on the main thread (raw audio on
// the engine's audio thread), after the manager's own bookkeeping; the others are dropped;
// and a sink that was cleared hears nothing more, raw audio included.

#include <atomic>
#include <functional>

#include "meeting/MeetingFixture.h"

namespace meetingtest {
namespace {

// Drives the meeting manager from the engine side and checks what arrives at the sink, in which
// order and on which thread. SetUp enters a meeting and empties the sink, so its list holds only
// what a test causes. Events are raised on the engine, PumpUntil lets them through, and the sink
// notes each as one line of text. To show that something was not delivered, tests raise a later
// event as a marker and wait for that. Audio skips the pump and is awaited with
// WaitUntilAudioDelivered.
class MeetingEventsTest : public MeetingFixture {
protected:
    // Entering the meeting produces events of its own. They are cleared so that tests can compare
    // the whole list and not just its end.
    void SetUp() override {
        MeetingFixture::SetUp();
        EnterMeeting(true);
        sink_.events.clear();
    }

    // Raises one event through the interface the manager registered for it.
    template <class Listener>
    void Raise(std::function<void(Listener&)> call) {
        // Listener has to be named at the call, because it cannot be deduced from a lambda passed
        // as a std::function. In return the lambdas can take auto& and still get the right
        // interface.
        fake::Raise<Listener>(std::move(call));
    }

    // Called right after each event is raised, so the expected lines build up in the order of
    // raising.
    void Expect(std::string line) { expected_.push_back(std::move(line)); }

    // Waits for the number of lines only, and accepts more than expected. A wrong or extra line
    // then shows up in the caller's comparison and not as a bare timeout.
    bool HeardAll() {
        return PumpUntil([this] { return sink_.events.size() >= expected_.size(); });
    }

    std::vector<std::string> expected_;
};

std::string U(unsigned int id) {
    return std::to_string(id);
}

// All events are raised first and pumped once at the end, so the final comparison covers names,
// arguments, order and count together. A new forwarded event needs its Raise and its Expect side
// by side, in the same position.
TEST_F(MeetingEventsTest, EveryForwardedEventReachesTheSinkWithItsArgumentsOnTheMainThread) {
    using namespace HLVSDK;
    // SetUp creates neither of these, and the waiting room and hooked window events further down
    // depend on them.
    meeting_->InitWaitingRoomController();
    meeting_->InitUIHooker();
    ASSERT_EQ(meeting_->GetUIHooker()->Start(), SDKERR_OK);

    // The path mixes Chinese characters with a space, so it also checks the conversion from wide
    // text to UTF-8.
    Raise<IMeetingRecordingCtrlEvent>([](auto& e) { e.onRecording2MP4Done(true, 3, L"/rec/会议 1.mp4"); });
    Expect("onRecording2MP4Done(true,3,/rec/会议 1.mp4)");
    Raise<IMeetingRecordingCtrlEvent>([](auto& e) { e.onRecording2MP4Processing(40); });
    Expect("onRecording2MP4Processing(40)");
    fake::Person person;
    person.name = L"Bob";
    const unsigned int bob = fake::AddParticipant(person);
    Expect("onUserJoin([" + U(bob) + "],)");
    person.name = L"Carl";
    const unsigned int carl = fake::AddParticipant(person);
    Expect("onUserJoin([" + U(carl) + "],)");
    fake::RemoveParticipant(carl);
    Expect("onUserLeft([" + U(carl) + "],)");
    fake::SetSharing(SHARING_OTHER_STARTED, bob);
    Expect("onSharingStatus(2," + U(bob) + ")");
    fake::SetAudioMuted(bob, true);
    Expect("onUserAudioStatusChange([" + U(bob) + ":2],)");
    Raise<IMeetingRecordingCtrlEvent>([](auto& e) { e.onRecordingStatus(RECORDING_PAUSED); });
    Expect("onRecordingStatus(3)");
    fake::ChatMessage chat;
    chat.senderId = bob;
    chat.senderName = L"Bob";
    // The quotation marks check that message text is passed on without being escaped or cut.
    chat.content = L"hi \"all\"";
    chat.timeStamp = 1714550400;
    fake::DeliverChat(chat);
    Expect("onChatMessage(" + U(bob) + ",Bob,0,hi \"all\",1714550400,true,)");
    ChatStatus chatStatus;
    chatStatus.isChatOff = true;
    fake::SetChatStatus(chatStatus);
    Expect("onChatStatusChanged(true,false)");
    fake::SetVideoOn(bob, false);
    Expect("onUserVideoStatusChange(" + U(bob) + ",1)");
    fake::MakeHost(bob);
    Expect("onHostChangeNotification(" + U(bob) + ")");
    fake::SetCoHost(bob, true);
    Expect("onCoHostChanged(" + U(bob) + ",true)");
    // Raised directly and not through SpotlightVideo, so only the forwarding is tested and no
    // engine call is involved.
    Raise<IMeetingVideoCtrlEvent>([bob](auto& e) { e.onSpotlightVideoChangeNotification(true, bob); });
    Expect("onSpotlightVideoChangeNotification(true," + U(bob) + ")");
    Raise<IMeetingRecordingCtrlEvent>([](auto& e) { e.onRecordPrivilegeChanged(true); });
    Expect("onRecordPriviligeChanged(true)");
    fake::SetHandRaised(bob, true);
    // The first argument is false for a raised hand, the reverse of the value given to
    // SetHandRaised.
    Expect("onLowOrRaiseHandStatusChanged(false," + U(bob) + ")");
    fake::Rename(bob, L"Bøb 李");
    Expect("onUserNameChanged(" + U(bob) + ",Bøb 李)");
    fake::RaiseCalloutStatus(H323_CALLOUT_TIMEOUT);
    Expect("onCalloutStatusNotify(3)");
    // 9876543210123 does not fit in 32 bits, so a narrower type anywhere on the way would change
    // the number.
    Raise<IMeetingH323HelperEvent>([](auto& e) { e.onParingH323Result(4, 9876543210123ull); });
    Expect("onParingH323Result(4,9876543210123)");
    Raise<IMeetingUIControllerEvent>([](auto& e) { e.onInviteEntryClicked(); });
    Expect("onInviteEntryClicked()");
    // Written when the event is delivered, not when it is raised, so it must stay in scope until
    // the pump at the end has run.
    bool handled = false;
    Raise<IMeetingUIControllerEvent>([&handled](auto& e) { e.onInviteBtnClicked(handled); });
    Expect("onInviteBtnClicked()");
    Raise<IMeetingUIControllerEvent>([](auto& e) { e.onOtherUIButtonClicked(); });
    Expect("onOtherUIButtonClicked()");
    Raise<IMeetingUIControllerEvent>([](auto& e) { e.onEndMeetingBtnClicked(); });
    Expect("onEndMeetingBtnClicked()");
    Raise<IMeetingUIControllerEvent>([bob](auto& e) { e.onAudioBtnClicked(bob, 2); });
    Expect("onAudioBtnClicked(" + U(bob) + ",2)");
    Raise<IMeetingUIControllerEvent>([](auto& e) { e.onCustomLiveStreamMenuClicked(); });
    Expect("onCustomLiveStreamMenuClicked()");
    Raise<IMeetingWebinarCtrlEvent>([](auto& e) { e.onPromptAttendee2PanelistResult(5); });
    Expect("onWebinarPromptResult(5)");
    Raise<IMeetingWebinarCtrlEvent>([](auto& e) { e.onDepromptPanelist2AttendeeResult(6); });
    Expect("onWebinarDepromptResult(6)");
    // From here the sink's methods carry numbers in place of the engine's names, 0 to 5 in this
    // group. A swapped pair would still compile, so the pairing is fixed here case by case.
    Raise<IMeetingWebinarCtrlEvent>([](auto& e) { e.onPanelistStartVideoAllowed(); });
    Expect("onWebinarSomeStatus0()");
    Raise<IMeetingWebinarCtrlEvent>([](auto& e) { e.onPanelistStartVideoDisallowed(); });
    Expect("onWebinarSomeStatus1()");
    Raise<IMeetingWebinarCtrlEvent>([](auto& e) { e.onSelfTalkAllowed(); });
    Expect("onWebinarSomeStatus2()");
    Raise<IMeetingWebinarCtrlEvent>([](auto& e) { e.onSelfTalkDisallowed(); });
    Expect("onWebinarSomeStatus3()");
    Raise<IMeetingWebinarCtrlEvent>([](auto& e) { e.onAttendeeChatAllowed(); });
    Expect("onWebinarSomeStatus4()");
    Raise<IMeetingWebinarCtrlEvent>([](auto& e) { e.onAttendeeChatDisallowed(); });
    Expect("onWebinarSomeStatus5()");
    Raise<IMeetingWebinarCtrlEvent>([bob](auto& e) { e.onAttendeeAudioStatusChange(bob, true, false); });
    Expect("onAttendeeAudioStatusChange(" + U(bob) + ",true,false)");
    // Every field gets a different value, so two fields exchanged on the way would be noticed. The
    // negative lParam checks that its sign is kept.
    MSG hooked;
    hooked.hwnd = fake::ControlPanel();
    hooked.message = WM_MOUSEMOVE;
    hooked.wParam = 1;
    hooked.lParam = -2;
    hooked.time = 77;
    hooked.pt.x = 5;
    hooked.pt.y = 6;
    fake::HookMessage(HOOKED_WINDOW_CONTROL_PANEL, hooked);
    // Starts with 2 and true for the control panel; the hooked meeting window is reported with 1
    // and false.
    Expect("onUIHookerMessage(2,true," + std::to_string(WM_MOUSEMOVE) + ",1,-2,77,5,6)");
    Raise<IMeetingQAControllerEvent>([](auto& e) { e.onQAConnectStatus(2); });
    Expect("onQAConnectStatus(2)");
    // The engine chooses the question's id, so the expected line is built from the returned value
    // after converting it to UTF-8.
    const std::wstring question = fake::AddQuestion(L"Why?", L"Bob");
    Expect("onAddQuestion(" + WideToUtf8(question) + ",true)");
    Raise<IMeetingQAControllerEvent>([](auto& e) { e.onAddAnswer(L"a1", false); });
    Expect("onAddAnswer(a1,false)");
    // The six question events are numbered 1 to 6 in the sink, in the order raised here. Each has
    // its own id, so a mix-up shows in both the name and the argument.
    Raise<IMeetingQAControllerEvent>([](auto& e) { e.onQuestionMarkedAsAnswered(L"q-1"); });
    Expect("onQuestionStatus1(q-1)");
    Raise<IMeetingQAControllerEvent>([](auto& e) { e.onQuestionMarkedAsDismissed(L"q-2"); });
    Expect("onQuestionStatus2(q-2)");
    Raise<IMeetingQAControllerEvent>([](auto& e) { e.onQuestionReopened(L"q-3"); });
    Expect("onQuestionStatus3(q-3)");
    Raise<IMeetingQAControllerEvent>([](auto& e) { e.onQuestionDeleted(L"q-4"); });
    Expect("onQuestionStatus4(q-4)");
    Raise<IMeetingQAControllerEvent>([](auto& e) { e.onLiveAnswerStarted(L"q-5"); });
    Expect("onQuestionStatus5(q-5)");
    Raise<IMeetingQAControllerEvent>([](auto& e) { e.onLiveAnswerEnded(L"q-6"); });
    Expect("onQuestionStatus6(q-6)");
    Raise<IMeetingQAControllerEvent>([](auto& e) { e.onUpvoteQuestion(L"q-7", true); });
    Expect("onUpvoteQuestion(q-7,true)");
    Raise<IMeetingQAControllerEvent>([](auto& e) { e.onRevokeUpvoteQuestion(L"q-8", false); });
    Expect("onRevokeUpvoteQuestion(q-8,false)");
    // Four switches that differ only by the number in the sink's method name. The values alternate
    // between true and false, so a swap of neighbours also changes the argument.
    Raise<IMeetingQAControllerEvent>([](auto& e) { e.onAllowAskQuestionAnonymousStatus(true); });
    Expect("onQAMeetingStatusChange1(true)");
    Raise<IMeetingQAControllerEvent>([](auto& e) { e.onAllowAttendeeViewAllQuestionStatus(false); });
    Expect("onQAMeetingStatusChange2(false)");
    Raise<IMeetingQAControllerEvent>([](auto& e) { e.onAllowAttendeeVoteupQuestionStatus(true); });
    Expect("onQAMeetingStatusChange3(true)");
    Raise<IMeetingQAControllerEvent>([](auto& e) { e.onAllowAttendeeCommentQuestionStatus(false); });
    Expect("onQAMeetingStatusChange4(false)");
    Raise<IMeetingQAControllerEvent>([](auto& e) { e.onRefreshQAData(); });
    Expect("onQARefreshData()");
    Raise<IMeetingConfigurationEvent>([](auto& e) { e.onConfigurationNotice(L"注意"); });
    Expect("onConfigurationNotice(注意)");
    person.name = L"Wendy";
    const unsigned int wendy = fake::AddWaitingUser(person);
    Expect("onWatingRoomUserJoin(" + U(wendy) + ")");
    // Removed with the id returned on arrival, so both waiting room lines must name the same user.
    fake::RemoveWaitingUser(wendy);
    Expect("onWatingRoomUserLeft(" + U(wendy) + ")");
    fake::RaiseLiveStreamStatus(LIVE_STREAM_START_FAILED);
    Expect("onLiveStreamStatusChange(4)");
    // Kept last because it ends the meeting, which the events above need to be running.
    fake::RaiseMeetingStatus(MEETING_STATUS_ENDED, 2);
    Expect("onMeetingStatusChanged(7,2)");

    ASSERT_TRUE(HeardAll());
    EXPECT_EQ(sink_.events, expected_);
    // The sink sets this flag itself when it is called on another thread, so one check covers all
    // the events above.
    EXPECT_FALSE(sink_.offMainThread);
    EXPECT_TRUE(handled) << "the engine's own invite dialog stays closed";
}

TEST_F(MeetingEventsTest, RawAudioReachesTheSinkOnTheAudioThread) {
    meeting_->SubscribeAudioRawData();
    // 640 samples become two frames of 320 samples, or 640 bytes each, at 32000 Hz with one
    // channel. That gives two equal "meeting" lines below.
    fake::FeedAudio(std::vector<int16_t>(640, 7));  // two 10 ms frames
    // One 10 ms frame from a single user. It is noted with the user's id, which keeps it apart
    // from the mixed meeting audio.
    fake::FeedUserAudio(16778999, std::vector<int16_t>(320, 1));
    fake::WaitUntilAudioDelivered();
    // The audio thread fills these lists, so they are read under the mutex even though delivery
    // has been waited for.
    std::lock_guard<std::mutex> lock(sink_.audioMutex);
    EXPECT_EQ(sink_.audio, (std::vector<std::string>{"meeting 640 32000 1", "meeting 640 32000 1",
                                                     "user 16778999 640 32000 1"}));
    for (std::thread::id thread : sink_.audioThreads)
        EXPECT_NE(thread, sink_.mainThread);
}

// Silence cannot be waited for, so a forwarded event is raised after all the unwanted ones. When
// it arrives the others have already been processed.
TEST_F(MeetingEventsTest, EventsTheClientDoesNotUseAreDropped) {
    using namespace HLVSDK;
    Raise<IMeetingServiceEvent>([](auto& e) { e.onNetworkWarning(1); });
    // Passes null, so the manager has to drop the event without looking at the argument.
    Raise<IMeetingServiceEvent>([](auto& e) { e.onMeetingDetailsChanged(nullptr); });
    Raise<IMeetingServiceEvent>([](auto& e) { e.onActivitiesSuspended(); });
    Raise<IMeetingAudioCtrlEvent>([](auto& e) { e.onActiveSpeakersChanged(nullptr); });
    Raise<IMeetingAudioCtrlEvent>([](auto& e) { e.onHostAsksToUnmute(); });
    Raise<IMeetingRecordingCtrlEvent>([](auto& e) { e.onCloudRecordingStatus(1); });
    Raise<IMeetingRecordingCtrlEvent>([](auto& e) { e.onRecordingLayoutNotice(); });
    Raise<IMeetingRemoteCtrlEvent>([](auto& e) { e.onRemoteControlStatus(1, 2); });
    Raise<IMeetingShareCtrlEvent>([](auto& e) { e.onShareLocked(true); });
    Raise<IMeetingShareCtrlEvent>([](auto& e) { e.onShareSourceChanged(3); });
    Raise<IMeetingShareCtrlEvent>([](auto& e) { e.onShareSettingChanged(1); });
    Raise<IMeetingVideoCtrlEvent>([](auto& e) { e.onHostAsksToStartVideo(); });
    Raise<IMeetingVideoCtrlEvent>([](auto& e) { e.onActiveSpeakerVideoChanged(3); });
    Raise<IMeetingVideoCtrlEvent>([](auto& e) { e.onActiveVideoChanged(3); });
    Raise<IMeetingUIControllerEvent>([](auto& e) { e.onVideoLayoutChanged(); });
    Raise<IMeetingUIControllerEvent>([](auto& e) { e.onMeetingWindowStateChanged(); });
    Raise<IMeetingUIControllerEvent>([](auto& e) { e.onAudioMenuClicked(); });
    Raise<IMeetingUIControllerEvent>([](auto& e) { e.onLayoutMenuClicked(); });
    Raise<IMeetingQAControllerEvent>([](auto& e) { e.onAnswerDeleted(L"a1"); });
    Raise<IMeetingQAControllerEvent>([](auto& e) { e.onCommentAdded(L"q1"); });
    Raise<IMeetingConfigurationEvent>([](auto& e) { e.onFreeMeetingEndingReminder(5); });
    Raise<IMeetingConfigurationEvent>([](auto& e) { e.onFreeMeetingUpgradeResult(0); });
    Raise<IMeetingConfigurationEvent>([](auto& e) { e.onFreeMeetingUpgradeStarted(); });
    Raise<IMeetingConfigurationEvent>([](auto& e) { e.onPasswordRequired(); });
    Raise<IMeetingConfigurationEvent>([](auto& e) { e.onDisplayNameRequired(); });
    Raise<IMeetingConfigurationEvent>([](auto& e) { e.onEndOtherMeetingRequired(); });
    Raise<IMeetingConfigurationEvent>([](auto& e) { e.onWebinarRegistrationRequired(); });
    Raise<IMeetingConfigurationEvent>([](auto& e) { e.onAudioDeviceNotice(1); });
    Raise<IMeetingConfigurationEvent>([](auto& e) { e.onVideoDeviceNotice(1); });
    Raise<IMeetingConfigurationEvent>([](auto& e) { e.onShareDeviceNotice(1); });
    Raise<IMeetingQAControllerEvent>([](auto& e) { e.onRefreshQAData(); });  // a marker after them
    // Waits for any first line, not for the marker by name. If one of the dropped events were
    // forwarded it would arrive before the marker and fail the comparison.
    ASSERT_TRUE(PumpUntil([this] { return !sink_.events.empty(); }));
    EXPECT_EQ(sink_.events, (std::vector<std::string>{"onQARefreshData()"}));
}

// What the manager and the engine answer while the sink hears an event: the manager's own
// values and the engine's state have already changed.
TEST_F(MeetingEventsTest, TheSinkHearsAfterTheBookkeeping) {
    fake::Person person;
    person.name = L"Bob";
    const unsigned int bob = fake::AddParticipant(person);
    ASSERT_TRUE(meeting_->EnableMuteOnEntry(true));
    ASSERT_TRUE(meeting_->EnablePlayChimeWhenEnterOrExit(true));
    // bob has not left; the list only needs an entry whose removal can be seen later.
    meeting_->AddLeftUser(bob);
    std::vector<std::string> seen;
    // Runs while the sink is being notified and adds the state at that moment to the event's line.
    // Each entry in seen therefore shows whether the bookkeeping came first.
    sink_.onEvent = [&](const std::string& event) {
        std::string state = " spotlight=" + std::to_string(meeting_->GetSpotlightUser()) +
                            " status=" + std::to_string(meeting_->GetMeetingStatus());
        // rfind with position 0 tests only the start of the string, so this means "begins with".
        if (event.rfind("onHostChangeNotification", 0) == 0) {
            // The lookup may return null, which is noted as "no" so that the comparison fails
            // instead of the test crashing.
            HLVSDK::IUserInfo* host = meeting_->GetUserInfoByUserID(bob);
            state += std::string(" bob host=") + (host && host->IsHost() ? "yes" : "no") +
                     " self host=" + (meeting_->IsMySelfHost() ? "yes" : "no");
        }
        if (event.rfind("onMeetingStatusChanged", 0) == 0) {
            state += std::string(" mute=") + (meeting_->GetMuteOnEntry() ? "yes" : "no") +
                     " chime=" + (meeting_->GetPlayChimeWhenEnterOrExit() ? "yes" : "no") +
                     " left=" + std::to_string(meeting_->GetLeftUsers().size());
        }
        seen.push_back(event + state);
    };

    // bob's join is still queued and has to be heard before the spotlight is set. SpotlightVideo
    // changes the remembered user at once, so otherwise the join line would already show bob.
    ASSERT_TRUE(PumpUntil([&] { return seen.size() == 1; }));
    ASSERT_TRUE(meeting_->SpotlightVideo(true, bob));
    // The engine may report another user's spotlight being taken away: none is left.
    fake::Raise<HLVSDK::IMeetingVideoCtrlEvent>(
        [bob](auto& e) { e.onSpotlightVideoChangeNotification(false, bob + 1); });
    // Queued behind the spotlight event for bob + 1. That event names a user who was not in the
    // spotlight, and the remembered value must still become -1.
    fake::MakeHost(bob);
    // The three statuses are queued together, yet each line below shows its own one. The status
    // must therefore change as each event is delivered, not when it is raised.
    fake::RaiseMeetingStatus(HLVSDK::MEETING_STATUS_RECONNECTING);
    fake::RaiseMeetingStatus(HLVSDK::MEETING_STATUS_IN_MEETING);
    fake::RaiseMeetingStatus(HLVSDK::MEETING_STATUS_FAILED, 13);
    // Seven lines: one join, two spotlight changes, one host change and three statuses.
    ASSERT_TRUE(PumpUntil([&] { return seen.size() == 7; }));
    const std::string b = std::to_string(bob);
    // Statuses 5 and 3 leave mute, chime and the left list as they were. Only status 6 resets
    // them, and its line already shows no, no and 0.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "onUserJoin([" + b + "],) spotlight=-1 status=3",
                        "onSpotlightVideoChangeNotification(true," + b + ") spotlight=" + b + " status=3",
                        "onSpotlightVideoChangeNotification(false," + std::to_string(bob + 1) +
                            ") spotlight=-1 status=3",
                        "onHostChangeNotification(" + b + ") spotlight=-1 status=3 bob host=yes self host=no",
                        "onMeetingStatusChanged(5,0) spotlight=-1 status=5 mute=yes chime=yes left=1",
                        "onMeetingStatusChanged(3,0) spotlight=-1 status=3 mute=yes chime=yes left=1",
                        "onMeetingStatusChanged(6,13) spotlight=-1 status=6 mute=no chime=no left=0",
                    }));
}

TEST_F(MeetingEventsTest, AClearedSinkHearsNothingMore) {
    MeetingSink other;
    // Clearing works by comparing pointers, so a window that was replaced as the sink cannot cut
    // off its successor when it clears itself late.
    meeting_->ClearEvent(&other);  // not the registered one: changes nothing
    fake::RaiseCalloutStatus(HLVSDK::H323_CALLOUT_RINGING);
    // The list was emptied in SetUp, so one line proves that the registered sink still hears
    // events.
    ASSERT_TRUE(PumpUntil([this] { return sink_.events.size() == 1; }));

    meeting_->ClearEvent(&sink_);
    fake::RaiseCalloutStatus(HLVSDK::H323_CALLOUT_SUCCESS);
    fake::RaiseLiveStreamStatus(HLVSDK::LIVE_STREAM_ENDED);
    // The invite click is raised after the two events that must not be heard. Once it is answered,
    // they have been processed too.
    bool handled = false;
    fake::Raise<HLVSDK::IMeetingUIControllerEvent>([&handled](auto& e) { e.onInviteBtnClicked(handled); });
    ASSERT_TRUE(PumpUntil([&] { return handled; })) << "still answered for the engine";
    EXPECT_EQ(sink_.events, (std::vector<std::string>{"onCalloutStatusNotify(2)"}));
}

// A window that clears itself as the sink while audio is arriving may go away at once: no
// audio frame is handed to it after ClearEvent returned.
TEST_F(MeetingEventsTest, RawAudioStopsReachingASinkOnceItIsCleared) {
    meeting_->SubscribeAudioRawData();
    // Set by the test thread and read by the feeding thread, so it has to be atomic.
    std::atomic<bool> cleared{false};
    // The counter stands still until cleared is set, so the thread feeds 10 ms frames for as long
    // as the test needs. After that it feeds 50 more and stops.
    std::thread engine([&] {
        // Frames keep coming before, during and well after the clear.
        for (int afterClear = 0; afterClear < 50; afterClear += cleared ? 1 : 0)
            fake::FeedAudio(std::vector<int16_t>(320, 3));
    });
    // Waits for more than five calls, so that ClearEvent runs into a steady stream and may meet a
    // frame that is just being delivered.
    ASSERT_TRUE(PumpUntil([this] { return sink_.audioCalls.load() > 5; }));
    meeting_->ClearEvent(&sink_);
    // Read straight after ClearEvent returned. The number is only final if ClearEvent waits for a
    // callback in progress; one still running could raise it afterwards.
    const int atClear = sink_.audioCalls.load();
    // Set after the count is taken, so all of the last 50 frames come after the clear and would
    // show up as extra calls.
    cleared = true;
    engine.join();
    // Joining ends the feeding but not the delivery. Frames still queued have to pass before the
    // count is compared, or a late call would be missed.
    fake::WaitUntilAudioDelivered();
    EXPECT_EQ(sink_.audioCalls.load(), atClear);
}

}  // namespace
}  // namespace meetingtest
