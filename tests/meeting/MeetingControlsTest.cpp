// CMeetingServiceMgr's in-meeting controls, controllers, hooker and raw audio against the
// engine stand-in, and the forwarding of engine events to the one sink.

#include <functional>
#include <optional>
#include <string>

#include "core/HiddenValues.h"
#include "core/Log.h"
#include "meeting/MeetingFixture.h"
#include "win32/Window.h"

namespace meetingtest {
namespace {

// Checks what the client's meeting manager returns, remembers and passes on, with a scripted
// engine in place of the real one. Tests call Fresh to rebuild the engine and both managers, act
// through meeting_, and then compare up to three views: the engine's record of calls and options,
// the values the manager remembers, and the lines noted by sink_. Engine events are waited for
// with PumpUntil, while raw audio comes on another thread and has its own wait. Fresh does not
// empty sink_, so what it has heard carries over within one test.
class MeetingControlsTest : public MeetingFixture {
protected:
    // A fresh engine and managers; `missing` is not handed out; `enter` starts a meeting
    // (this client is the host) with one more participant, whose id is returned.
    unsigned int Fresh(const std::string& missing, bool enter) {
        // The managers go before the engine state they use is reset, in the reverse order of their
        // creation below.
        meeting_.reset();
        auth_.reset();
        fake::Reset();
        // The gap must be in place before Init and the managers are set up, so that every request
        // for the object from then on finds it missing.
        if (!missing.empty())
            fake::SetMissing(missing);
        EXPECT_TRUE(CSDKHelper::Init());
        auth_ = std::make_unique<CAuthServiceMgr>();
        meeting_ = std::make_unique<CMeetingServiceMgr>();
        // The sink is registered before login and Init, so an event raised during either already
        // has a receiver.
        meeting_->SetEvent(&sink_);
        LogIn();
        meeting_->Init();
        // Without the engine's meeting object there is nothing to start, so that case ends here as
        // well. The 0 means that no other participant was added.
        if (!enter || missing == "meeting")
            return 0;
        EXPECT_TRUE(meeting_->Start(987654321, false, false, false, false, -1));
        // A true result from Start does not yet mean that the meeting is entered. The own user id
        // turns non-zero on entry, and Bob is added only after that.
        EXPECT_TRUE(PumpUntil([] { return fake::SelfUserId() != 0; }));
        fake::Person bob;
        bob.name = L"Bob";
        return fake::AddParticipant(bob);
    }
};

// One row of the table below. The operation string is the key for both counting calls and
// scripting a refusal, so it must match the engine's spelling exactly; name only labels a failure.
// prepare runs after Fresh and before the control, and does nothing unless a row replaces it.
struct Control {
    const char* name;
    const char* operation;  // the engine operation it makes
    const char* object;     // the engine object it needs
    bool needsMeeting;
    std::function<bool(CMeetingServiceMgr&, unsigned int other)> run;
    std::function<void()> prepare = [] {};
};

TEST_F(MeetingControlsTest, EachControlIsTrueOnlyWhenTheEngineAnswersZero) {
    using M = CMeetingServiceMgr;
    // MuteAllAudio and UnMuteAllAudio share the engine operation of their single-user forms, so
    // both rows of a pair count the same key. Rows with needsMeeting false skip the last pass,
    // because nothing is promised here about what they answer outside a meeting. StopShare is the
    // one row with a prepare step: it needs this client to be sharing already.
    const Control controls[] = {
        {"MuteAudio", "audio.MuteAudio", "audio", true, [](M& m, unsigned u) { return m.MuteAudio(u); }},
        {"UnMuteAudio", "audio.UnMuteAudio", "audio", true,
         [](M& m, unsigned u) { return m.UnMuteAudio(u); }},
        {"MuteAllAudio", "audio.MuteAudio", "audio", true, [](M& m, unsigned) { return m.MuteAllAudio(); }},
        {"UnMuteAllAudio", "audio.UnMuteAudio", "audio", true,
         [](M& m, unsigned) { return m.UnMuteAllAudio(); }},
        {"JoinAudio", "audio.JoinVoip", "audio", true, [](M& m, unsigned) { return m.JoinAudio(); }},
        {"EnableMuteOnEntry", "audio.EnableMuteOnEntry", "audio", true,
         [](M& m, unsigned) { return m.EnableMuteOnEntry(true); }},
        {"EnablePlayChimeWhenEnterOrExit", "audio.EnablePlayChimeWhenEnterOrExit", "audio", true,
         [](M& m, unsigned) { return m.EnablePlayChimeWhenEnterOrExit(true); }},
        {"MuteVideo", "video.MuteVideo", "video", true, [](M& m, unsigned) { return m.MuteVideo(); }},
        {"UnMuteVideo", "video.UnmuteVideo", "video", true, [](M& m, unsigned) { return m.UnMuteVideo(); }},
        {"StopAttendeeVideo", "video.StopAttendeeVideo", "video", true,
         [](M& m, unsigned u) { return m.StopAttendeeVideo(u); }},
        {"AskAttendeeToStartVideo", "video.AskAttendeeToStartVideo", "video", true,
         [](M& m, unsigned u) { return m.AskAttendeeToStartVideo(u); }},
        {"SpotlightVideo", "video.SpotlightVideo", "video", true,
         [](M& m, unsigned u) { return m.SpotlightVideo(true, u); }},
        {"SetAsHost", "participants.MakeHost", "participants", false,
         [](M& m, unsigned u) { return m.SetAsHost(u); }},
        {"RemoveUser", "participants.ExpelUser", "participants", false,
         [](M& m, unsigned u) { return m.RemoveUser(u); }},
        {"ChangeUserName", "participants.ChangeUserName", "participants", false,
         [](M& m, unsigned u) { return m.ChangeUserName(u, L"Robert", true); }},
        {"LockMeeting", "meeting.LockMeeting", "meeting", true,
         [](M& m, unsigned) { return m.LockMeeting(); }},
        {"UnlockMeeting", "meeting.UnlockMeeting", "meeting", true,
         [](M& m, unsigned) { return m.UnlockMeeting(); }},
        {"AllowLocalRecording", "recording.AllowLocalRecording", "recording", false,
         [](M& m, unsigned u) { return m.AllowLocalRecording(u); }},
        {"DisAllowLocalRecording", "recording.DisallowLocalRecording", "recording", false,
         [](M& m, unsigned u) { return m.DisAllowLocalRecording(u); }},
        {"StopShare", "share.StopShare", "share", true, [](M& m, unsigned) { return m.StopShare(); },
         [] { fake::SetSharing(HLVSDK::SHARING_SELF_STARTED, fake::SelfUserId()); }},
    };
    for (const Control& control : controls) {
        SCOPED_TRACE(control.name);
        // Each pass gets its own session, because the expected counts of 1 and 0 only hold if
        // calls from the previous pass are gone.
        unsigned int other = Fresh("", true);
        control.prepare();
        EXPECT_TRUE(control.run(*meeting_, other)) << "engine answered 0";
        // Exactly one call also rules out a control that loops over participants or tries again.
        EXPECT_EQ(fake::CallCount(control.operation), 1);

        other = Fresh("", true);
        control.prepare();
        // The refusal is scripted after the meeting is running, so it meets the control under test
        // and not the setup.
        fake::SetResult(control.operation, HLVSDK::SDKERR_NO_PERMISSION);
        EXPECT_FALSE(control.run(*meeting_, other)) << "engine refused";

        // For the rows whose object is "meeting", Fresh returns before starting one, so other is 0
        // there. The control must still answer false without reaching the engine.
        other = Fresh(control.object, true);
        control.prepare();
        EXPECT_FALSE(control.run(*meeting_, other)) << "engine object missing";
        // The zero count shows that the false came from the manager's own check and not from an
        // engine refusal.
        EXPECT_EQ(fake::CallCount(control.operation), 0);

        if (control.needsMeeting) {
            Fresh("", false);
            // Everything is available in this pass except a running meeting, so false can only
            // come from the manager noticing that none runs.
            EXPECT_FALSE(control.run(*meeting_, fake::SelfUserId())) << "no meeting runs";
            EXPECT_EQ(fake::CallCount(control.operation), 0);
        }
    }
}

// Follows the remembered spotlight user through on, off and a refused off. -1 stands for nobody.
TEST_F(MeetingControlsTest, SpotlightOnAndOff) {
    unsigned int bob = Fresh("", true);
    ASSERT_TRUE(meeting_->SpotlightVideo(true, bob));
    EXPECT_EQ(fake::LastCall("video.SpotlightVideo")->arguments, "true," + std::to_string(bob));
    // Read before any event is pumped, so the value must come from the accepted call itself.
    EXPECT_EQ(meeting_->GetSpotlightUser(), static_cast<int>(bob));
    // The event is drained before the spotlight is switched off, so that no queued "on" notice is
    // left to mix with the next checks.
    ASSERT_TRUE(PumpUntil([this] { return sink_.Heard("onSpotlightVideoChangeNotification(true"); }));

    ASSERT_TRUE(meeting_->SpotlightVideo(false, bob));
    EXPECT_EQ(fake::LastCall("video.SpotlightVideo")->arguments, "false," + std::to_string(bob));
    EXPECT_EQ(meeting_->GetSpotlightUser(), -1);
    EXPECT_EQ(fake::SpotlightUser(), -1) << "the engine removed the spotlight";
    ASSERT_TRUE(PumpUntil([this] { return sink_.Heard("onSpotlightVideoChangeNotification(false"); }));

    ASSERT_TRUE(meeting_->SpotlightVideo(true, bob));
    // The refusal is set only after the spotlight is on again, so bob is the value that has to
    // survive the failed call.
    fake::SetResult("video.SpotlightVideo", HLVSDK::SDKERR_SERVICE_FAILED);
    EXPECT_FALSE(meeting_->SpotlightVideo(false, bob));
    EXPECT_EQ(meeting_->GetSpotlightUser(), static_cast<int>(bob)) << "a refused call changes nothing";
}

// Mute on entry and the chime are stored only after a successful engine call. The recording
// permission user follows another rule, shown at the end: it is stored first and stays even when
// the call fails.
TEST_F(MeetingControlsTest, RememberedValuesFollowOnlyWhatTheEngineAccepted) {
    Fresh("", false);
    EXPECT_FALSE(meeting_->EnableMuteOnEntry(true)) << "no meeting";
    // The failed call must leave the value at false, although true was asked for.
    EXPECT_FALSE(meeting_->GetMuteOnEntry());

    unsigned int bob = Fresh("", true);
    ASSERT_TRUE(meeting_->EnableMuteOnEntry(true));
    ASSERT_TRUE(meeting_->EnablePlayChimeWhenEnterOrExit(true));
    EXPECT_TRUE(meeting_->GetMuteOnEntry());
    EXPECT_TRUE(meeting_->GetPlayChimeWhenEnterOrExit());
    // The engine's own flag is compared too, so a manager that only noted the value would not
    // pass.
    EXPECT_TRUE(fake::MuteOnEntry());

    // bob's id comes from the session before. That does not matter, because without the recording
    // object the call cannot reach the engine and the id only has to be remembered.
    Fresh("recording", true);
    EXPECT_FALSE(meeting_->AllowLocalRecording(bob));
    EXPECT_EQ(meeting_->GetRecordingPermissionUser(), bob) << "remembered before the call";
}

// The id 0 stands for this client in the lookups. Muting oneself and asking whether one is host
// both go through the participant list, which is why the last part takes that list away.
TEST_F(MeetingControlsTest, SelfAndHostLookups) {
    Fresh("", true);
    EXPECT_TRUE(meeting_->IsMySelfHost());
    EXPECT_TRUE(meeting_->CheckMySelfIsHost());
    ASSERT_TRUE(meeting_->MuteSelf());
    // MuteSelf must hand the engine the real user id and not 0. The second recorded argument is
    // false.
    EXPECT_EQ(fake::LastCall("audio.MuteAudio")->arguments, std::to_string(fake::SelfUserId()) + ",false");
    EXPECT_TRUE(fake::Participant(0)->audioMuted);
    ASSERT_TRUE(meeting_->UnMuteSelf());
    EXPECT_FALSE(fake::Participant(0)->audioMuted);

    unsigned int bob = Fresh("", true);
    // Making bob the host takes the role from this client, so both ways of asking must change
    // their answer.
    fake::MakeHost(bob);
    EXPECT_FALSE(meeting_->IsMySelfHost());
    EXPECT_FALSE(meeting_->CheckMySelfIsHost());
    // Looking up 0 still finds this client after it has lost the host role, so the lookup does not
    // depend on being host.
    EXPECT_EQ(meeting_->GetUserInfoByUserID(0)->GetUserID(), fake::SelfUserId());

    Fresh("participants", true);
    // With no list there is no entry for this client, so no engine call is made and nothing can
    // fail. True here therefore does not prove that anyone was muted.
    EXPECT_TRUE(meeting_->MuteSelf()) << "nobody listed: nobody muted, still true";
    EXPECT_EQ(fake::CallCount("audio.MuteAudio"), 0);
    EXPECT_FALSE(meeting_->IsMySelfHost());
    EXPECT_EQ(meeting_->GetParticipantsList(), nullptr);
}

// SetShareUIOption answers with a number and not a bool: 0 on success and 7 when the manager has
// no UI controller. Callers must not read it as true or false.
TEST_F(MeetingControlsTest, UiControllerSharingOptionAndSettingsDialog) {
    Fresh("ui", true);
    EXPECT_EQ(meeting_->SetShareUIOption(true), 7) << "no UI controller kept";
    EXPECT_EQ(meeting_->GetUIController(), nullptr);
    Fresh("", true);
    ASSERT_NE(meeting_->GetUIController(), nullptr);
    EXPECT_EQ(meeting_->SetShareUIOption(true), 0);
    EXPECT_EQ(fake::Option("ui.ShowSharingToolbar"), true);

    // The placement works in both directions: the caller fills in the position, and ShowSettingDlg
    // writes the window it opened into settingsWindow.
    HLVSDK::ShowSettingDlgParam placement;
    placement.left = 300;
    placement.top = 200;
    meeting_->ShowSettingDlg(placement);
    ASSERT_NE(placement.settingsWindow, nullptr);
    EXPECT_EQ(placement.settingsWindow, fake::SettingsDialog());
    EXPECT_TRUE(IsWindow(placement.settingsWindow));
    // The count covers the whole session since Fresh, so it includes page setup done before the
    // dialog was asked for.
    EXPECT_EQ(fake::CallCount("uistrategy.ConfigurePages"), 2) << "the pages are set again";
}

// The six options before every start or join; "special" (a webinar) hides the meeting id.
TEST_F(MeetingControlsTest, MeetingUISettingsSetSixOptionsAndOnlyAWebinarHidesTheMeetingId) {
    // An option has three states here: true, false, or nullopt when the manager never set it.
    // Comparing with false therefore proves that the option was switched off on purpose.
    for (bool special : {false, true}) {
        SCOPED_TRACE(special ? "webinar" : "meeting");
        Fresh("", false);
        meeting_->ApplyMeetingUISettings(special);
        EXPECT_EQ(fake::Option("configuration.EnableInviteButtonOnMeetingUI"), true);
        EXPECT_EQ(fake::Option("configuration.EnableAutoEndOtherMeetingWhenStartMeeting"), false);
        EXPECT_EQ(fake::Option("configuration.EnableLeaveMeetingConfirmation"), true);
        EXPECT_EQ(fake::Option("configuration.EnableEnterAndExitFullScreenButton"), true);
        // The one option that depends on the argument: a meeting gives true and a webinar gives
        // false.
        EXPECT_EQ(fake::Option("configuration.ShowMeetingIdInTitle"), !special);
        EXPECT_EQ(fake::Option("configuration.EnableApproveRemoteControlDialog"), true);
        // Guards the number six: an option outside the set must stay untouched, not merely be
        // false.
        EXPECT_EQ(fake::Option("configuration.HideMeetingWindowOnMinimise"), std::nullopt)
            << "not one of them";
    }
    // Without the configuration object the call must return quietly and leave the options unset.
    Fresh("configuration", false);
    meeting_->ApplyMeetingUISettings(false);
    EXPECT_EQ(fake::Option("configuration.EnableInviteButtonOnMeetingUI"), std::nullopt);
    EXPECT_EQ(fake::Option("configuration.ShowMeetingIdInTitle"), std::nullopt);
}

TEST_F(MeetingControlsTest, TheTwoUIFeaturesRedirectTheInviteAndTheEndMeetingButtons) {
    Fresh("", true);
    meeting_->EnableMeetingUIFeatureA(true);
    EXPECT_EQ(fake::Option("configuration.RedirectClickInviteButton"), true);
    // nullopt shows that feature A does not touch the option that belongs to feature B.
    EXPECT_EQ(fake::Option("configuration.RedirectClickEndMeetingButton"), std::nullopt);
    meeting_->EnableMeetingUIFeatureB(true);
    EXPECT_EQ(fake::Option("configuration.RedirectClickEndMeetingButton"), true);
    // Switching a feature off has to write false to the engine. Skipping the call would leave the
    // redirect in force.
    meeting_->EnableMeetingUIFeatureA(false);
    meeting_->EnableMeetingUIFeatureB(false);
    EXPECT_EQ(fake::Option("configuration.RedirectClickInviteButton"), false);
    EXPECT_EQ(fake::Option("configuration.RedirectClickEndMeetingButton"), false);

    // Neither method returns a result, so a missing configuration object can only be seen by the
    // options staying unset.
    Fresh("configuration", true);
    meeting_->EnableMeetingUIFeatureA(true);
    meeting_->EnableMeetingUIFeatureB(true);
    EXPECT_EQ(fake::Option("configuration.RedirectClickInviteButton"), std::nullopt);
    EXPECT_EQ(fake::Option("configuration.RedirectClickEndMeetingButton"), std::nullopt);
}

// The stream key, the engine's app key and app secret pass through the wrappers and reach
// neither the engine's call record nor the client's log file.
TEST_F(MeetingControlsTest, LiveStreamKeepsTheKeyAndTheEngineCredentialsOutOfTheRecordAndTheLog) {
    // The log has to be open before Fresh, because Fresh does the authentication that is looked
    // for in it later. Verbose keeps the most detailed lines in the file, where a leak would be
    // most likely.
    const std::string logFile = home_.File("client.log");
    ASSERT_TRUE(hlog::StartFileLog(std::wstring(logFile.begin(), logFile.end()), hlog::Severity::Verbose,
                                   1000000, 1));
    Fresh("", true);
    meeting_->StartLiveStreamWithSteamingURL(
        {L"rtmp://live.test/app?token=1", L"stream-key-1", L"https://b.test"});
    auto call = fake::LastCall("livestream.StartLiveStreamWithSteamingURL");
    ASSERT_TRUE(call);
    // The call record masks only the stream key and keeps the address with its query. The log is
    // held to a stricter rule below, where the query must be missing too.
    EXPECT_EQ(call->arguments, "rtmp://live.test/app?token=1,***,https://b.test");
    // A refused start takes the error path, which writes a log line of its own, so a second key is
    // sent through it.
    fake::SetResult("livestream.StartLiveStreamWithSteamingURL", HLVSDK::SDKERR_NO_PERMISSION);
    meeting_->StartLiveStreamWithSteamingURL({L"rtmp://live.test/app", L"stream-key-2", L""});
    fake::ClearResult("livestream.StartLiveStreamWithSteamingURL");
    meeting_->StopLiveStream();
    EXPECT_EQ(fake::CallCount("livestream.StopLiveStream"), 1);

    // The lines that must be present are checked first. An empty or unwritten log would otherwise
    // pass every search for a secret below.
    const std::string log = testsupport::ReadFileBytes(logFile);
    EXPECT_NE(log.find("SDKAuth : 0"), std::string::npos) << "the log holds the authentication";
    EXPECT_NE(log.find("streaming url rtmp://live.test/app"), std::string::npos) << log;
    EXPECT_NE(log.find(" error code "), std::string::npos) << "and the refused start";
    // The app key and secret are looked for both as the hidden functions return them and as the
    // settings hold them, so a leak of either form is found.
    const std::string secrets[] = {"stream-key-1",
                                   "stream-key-2",
                                   "token=1",
                                   hidden::MeetingAppKey(),
                                   hidden::MeetingAppSecret(),
                                   settings::Get(settings::key::kHiddenMeetingAppKey),
                                   settings::Get(settings::key::kHiddenMeetingAppSecret)};
    for (const std::string& secret : secrets) {
        // Searching for an empty string succeeds at position 0, so a missing credential would look
        // like a leak. This stops the test with the real cause.
        ASSERT_FALSE(secret.empty());
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    }

    Fresh("livestream", true);
    meeting_->StartLiveStreamWithSteamingURL({L"rtmp://x", L"k", L""});
    EXPECT_EQ(fake::CallCount("livestream.StartLiveStreamWithSteamingURL"), 0);
}

TEST_F(MeetingControlsTest, RawAudioArrivesOffTheMainThreadUntilUnsubscribed) {
    Fresh("", true);
    meeting_->SubscribeAudioRawData();
    // 640 samples in 20 ms make 32000 samples a second. They arrive as two frames of 320 samples,
    // each 640 bytes at two bytes a sample.
    fake::FeedAudio(std::vector<int16_t>(640, 100));  // 20 ms
    fake::WaitUntilAudioDelivered();
    meeting_->UnSubscribeAudioRawData();
    // The same amount again after unsubscribing. If it were delivered, the totals below would be 4
    // frames and 2560 bytes.
    fake::FeedAudio(std::vector<int16_t>(640, 100));
    fake::WaitUntilAudioDelivered();
    {
        // The audio thread writes these fields, so they are read under the mutex. The block
        // releases it before more audio is fed, because a sink waiting for the lock would hold up
        // delivery.
        std::lock_guard<std::mutex> lock(sink_.audioMutex);
        ASSERT_EQ(sink_.audioThreads.size(), 2u);
        EXPECT_NE(sink_.audioThreads[0], std::this_thread::get_id());
        EXPECT_EQ(sink_.audioBytes, 1280u);
    }

    // Releasing the manager stops the audio, so no frame reaches a dead sink.
    meeting_->SubscribeAudioRawData();
    // Nothing unsubscribes here, so Uninit alone has to end the delivery. The byte count staying
    // at 1280 proves that it did.
    EXPECT_TRUE(meeting_->Uninit());
    fake::FeedAudio(std::vector<int16_t>(320, 100));
    fake::WaitUntilAudioDelivered();
    std::lock_guard<std::mutex> lock(sink_.audioMutex);
    EXPECT_EQ(sink_.audioBytes, 1280u);
}

TEST_F(MeetingControlsTest, HookerMessagesAndWaitingRoom) {
    Fresh("", true);
    // The hooker does not exist until InitUIHooker is called, so callers have to expect null
    // before that.
    EXPECT_EQ(meeting_->GetUIHooker(), nullptr);
    meeting_->InitUIHooker();
    ASSERT_NE(meeting_->GetUIHooker(), nullptr);
    ASSERT_EQ(meeting_->GetUIHooker()->Start(), 0);
    // Only the window and the message number are filled in, which is why the expected line below
    // is compared no further than the number. WM_LBUTTONDOWN is 513.
    MSG message;
    message.hwnd = fake::MeetingWindow();
    message.message = WM_LBUTTONDOWN;
    fake::HookMessage(HLVSDK::HOOKED_WINDOW_MEETING, message);

    // The waiting room controller is set up before Carol arrives, so that her arrival has
    // somewhere to be reported.
    meeting_->InitWaitingRoomController();
    fake::Person carol;
    carol.name = L"Carol";
    unsigned int waiting = fake::AddWaitingUser(carol);
    // The hooked message was raised earlier than this event, so once this one is heard the other
    // can be checked without pumping again.
    ASSERT_TRUE(PumpUntil([this] { return sink_.Heard("onWatingRoomUserJoin"); }));
    EXPECT_TRUE(sink_.Heard("onUIHookerMessage(1,false,513,"));
    ASSERT_NE(meeting_->GetWaitingRoomUserInfoByID(waiting), nullptr);
    EXPECT_STREQ(meeting_->GetWaitingRoomUserInfoByID(waiting)->GetUserName(), L"Carol");
    // People waiting and people in the meeting are looked up separately, and an id from one list
    // must not be found in the other.
    EXPECT_EQ(meeting_->GetUserInfoByUserID(waiting), nullptr) << "not a participant yet";

    meeting_.reset();  // the destructor stops the hooker
    EXPECT_FALSE(fake::IsHooking());
}

TEST_F(MeetingControlsTest, StatusSixResetsTheRememberedValuesBeforeTheSinkHears) {
    unsigned int bob = Fresh("", true);
    ASSERT_TRUE(meeting_->EnableMuteOnEntry(true));
    ASSERT_TRUE(meeting_->SpotlightVideo(true, bob));
    // Gives the list something to lose; an empty list could not show that status 6 clears it.
    meeting_->AddLeftUser(bob);
    // This sink questions the manager from inside the callback, the only place where the order of
    // reset and notification can be seen. Reading the values after pumping would pass with either
    // order.
    struct Probe : MeetingSink {
        CMeetingServiceMgr* manager = nullptr;
        std::vector<int> spotlightAtStatus;
        void onMeetingStatusChanged(int status, int result) override {
            MeetingSink::onMeetingStatusChanged(status, result);
            spotlightAtStatus.push_back(manager->GetSpotlightUser());
            // With status 3 mute on entry must still be true and the left list filled; with status
            // 6 both must already be reset.
            EXPECT_EQ(manager->GetMuteOnEntry(), status != 6);
            EXPECT_EQ(manager->GetLeftUsers().empty(), status == 6);
        }
    } probe;
    probe.manager = meeting_.get();
    // sink_ has to hear the spotlight event before it is replaced, or the event would go to the
    // probe.
    ASSERT_TRUE(PumpUntil([this] { return sink_.Heard("onSpotlightVideoChangeNotification(true"); }));
    meeting_->SetEvent(&probe);
    fake::RaiseMeetingStatus(3);
    fake::RaiseMeetingStatus(6, 13);
    ASSERT_TRUE(PumpUntil([&] { return probe.Heard("onMeetingStatusChanged(6,13)"); }));
    // Two statuses give two readings: bob while status 3 is reported, then -1 because status 6 had
    // already cleared the spotlight.
    EXPECT_EQ(probe.spotlightAtStatus, (std::vector<int>{static_cast<int>(bob), -1}));
}

// Eight events are raised and seven are expected, in the order they were raised. Some reach the
// sink under another name: onAttendeeChatDisallowed as onWebinarSomeStatus5 and onLiveAnswerEnded
// as onQuestionStatus6.
TEST_F(MeetingControlsTest, ForwardingAndAClearedSink) {
    Fresh("", true);
    fake::RaiseCalloutStatus(HLVSDK::H323_CALLOUT_RINGING);
    fake::RaiseCalloutStatus(HLVSDK::H323_CALLOUT_SUCCESS);
    fake::RaiseLiveStreamStatus(HLVSDK::LIVE_STREAM_IN_PROGRESS);
    fake::DeliverChat({});
    fake::Raise<HLVSDK::IMeetingRemoteCtrlEvent>(
        [](HLVSDK::IMeetingRemoteCtrlEvent& e) { e.onRemoteControlStatus(1, 2); });
    fake::Raise<HLVSDK::IMeetingWebinarCtrlEvent>(
        [](HLVSDK::IMeetingWebinarCtrlEvent& e) { e.onAttendeeChatDisallowed(); });
    fake::Raise<HLVSDK::IMeetingQAControllerEvent>(
        [](HLVSDK::IMeetingQAControllerEvent& e) { e.onLiveAnswerEnded(L"q1"); });
    fake::Raise<HLVSDK::IMeetingConfigurationEvent>(
        [](HLVSDK::IMeetingConfigurationEvent& e) { e.onConfigurationNotice(L"notice"); });
    // The notice is raised last, so hearing it means that the events before it have been dealt
    // with.
    ASSERT_TRUE(PumpUntil([this] { return sink_.Heard("onConfigurationNotice"); }));
    std::vector<std::string> all = sink_.Operations();
    // Starting the meeting left lines of its own, so only the last seven are compared. A forwarded
    // remote-control event would push the first callout out of this window and fail the
    // comparison.
    std::vector<std::string> heard(all.end() - 7, all.end());
    EXPECT_EQ(heard,
              (std::vector<std::string>{"onCalloutStatusNotify", "onCalloutStatusNotify",
                                        "onLiveStreamStatusChange", "onChatMessage", "onWebinarSomeStatus5",
                                        "onQuestionStatus6", "onConfigurationNotice"}))
        << "the remote-control event is dropped";

    // Without a sink the invite button is still answered as handled, and nothing is heard.
    meeting_->SetEvent(nullptr);
    size_t before = sink_.events.size();
    // handled is written through the reference when the event is delivered, so it also tells when
    // the queue has been worked through without a sink to ask. Each wait must finish before it is
    // reused.
    bool handled = false;
    fake::Raise<HLVSDK::IMeetingUIControllerEvent>(
        [&handled](HLVSDK::IMeetingUIControllerEvent& e) { e.onInviteBtnClicked(handled); });
    ASSERT_TRUE(PumpUntil([&] { return handled; }));
    // The callout is raised between two invite clicks. When the second click is answered the
    // callout has passed as well, so an unchanged event count means it was not forwarded.
    fake::RaiseCalloutStatus(HLVSDK::H323_CALLOUT_FAILED);
    handled = false;
    fake::Raise<HLVSDK::IMeetingUIControllerEvent>(
        [&handled](HLVSDK::IMeetingUIControllerEvent& e) { e.onInviteBtnClicked(handled); });
    ASSERT_TRUE(PumpUntil([&] { return handled; }));
    EXPECT_EQ(sink_.events.size(), before);
}

TEST_F(MeetingControlsTest, NoEventReachesAManagerDeletedWithoutUninit) {
    Fresh("", true);
    meeting_->InitUIHooker();
    // Deleting the manager without Uninit leaves its destructor to withdraw it from the engine. A
    // registration left behind would make the events below call a deleted object.
    meeting_.reset();
    fake::RaiseCalloutStatus(HLVSDK::H323_CALLOUT_SUCCESS);
    fake::SetAudioMuted(0, true);
    fake::RaiseMeetingStatus(HLVSDK::MEETING_STATUS_ENDED);
    // With no manager to forward a marker event, the wait watches the engine: its own user id
    // returns to 0 once the meeting has ended.
    ASSERT_TRUE(PumpUntil([] { return fake::SelfUserId() == 0; }));
    // sink_ outlives the manager and may hold lines from the start of the meeting, so only the
    // last line is checked. The empty test comes first because back() needs an element.
    EXPECT_TRUE(sink_.events.empty() || sink_.events.back() != "onMeetingStatusChanged(7,0)");
}

}  // namespace
}  // namespace meetingtest
