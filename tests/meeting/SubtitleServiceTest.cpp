// SubtitleHelper against the speech service of the test service: the signed upgrade, the
// audio frames at the sender's pace, result frames becoming lines, and every way the service
// can fail, on a manual clock.

#include <gtest/gtest.h>
#include <json/reader.h>
#include <signal.h>
#include <speex/speex_resampler.h>

#include <Poco/Base64Decoder.h>
#include <Poco/Net/WebSocket.h>

#include <atomic>
#include <sstream>

#include "core/Text.h"
#include "core/TimeHelpers.h"
#include "core/WindowMessages.h"
#include "meeting/SubtitleFixture.h"
#include "net/TlsClientContext.h"
#include "support/TcpListener.h"
#include "support/TestCertificates.h"

namespace {

using namespace meetingtest;
using testsupport::SpeechEndpoint;

// What the helper should send for audio fed in 10 ms buffers: a fresh resampler's output.
std::string Resampled(const std::vector<int16_t>& samples) {
    // One resampler serves all the buffers because it carries filter history from one call to the
    // next. A new one for each buffer would give other samples at the joins, and the comparison
    // with the sent bytes would fail. The rates also fix the units: 320 samples at 32 kHz are one
    // 10 ms buffer.
    SpeexResamplerState* resampler = speex_resampler_init(1, 32000, 16000, 3, nullptr);
    std::string bytes;
    std::vector<int16_t> output(320);
    for (size_t at = 0; at < samples.size(); at += 320) {
        // The last buffer may be shorter than 320 samples, so the count is capped at what is left.
        // The call then overwrites both counts with the samples it consumed and produced, which is
        // why they are set again on each pass.
        spx_uint32_t in = static_cast<spx_uint32_t>(std::min<size_t>(320, samples.size() - at));
        // This is the room in the output buffer, not the expected amount. Halving the rate turns
        // 320 samples into about 160, so 320 is ample.
        spx_uint32_t out = 320;
        speex_resampler_process_interleaved_int(resampler, samples.data() + at, &in, output.data(), &out);
        std::string converted;
        // The bytes are made by the helper's own conversion, so the comparison covers the
        // resampling and the order of the audio but does not check the byte layout independently.
        SubtitleAudioQueue::SamplesToBytes(output.data(), out, converted);
        bytes += converted;
    }
    speex_resampler_destroy(resampler);
    return bytes;
}

std::string DecodeBase64(const std::string& text) {
    std::istringstream in(text);
    // The decoder skips line breaks, so base64 that is wrapped over many lines can be passed in as
    // it is.
    Poco::Base64Decoder decoder(in);
    return std::string(std::istreambuf_iterator<char>(decoder), std::istreambuf_iterator<char>());
}

using Announcement = std::pair<UINT, WPARAM>;

// Reduces the window's message log to the two subtitle messages, in the order they were received.
// Other window messages would otherwise make an exact comparison impossible.
std::vector<Announcement> Announcements(const win32test::TestWindow& window) {
    std::vector<Announcement> seen;
    for (const win32test::Received& received : window.Log())
        if (received.message == WM_SUBTITLE_LINE || received.message == WM_IM_SEND_SUBTITLE)
            seen.emplace_back(received.message, received.wParam);
    return seen;
}

// Adds nothing to the fixture. It gives these tests a suite name of their own.
class SubtitleService : public SubtitleFixture {};

// Follows one connection from start to stop: the upgrade request and its signature, the log, the
// pacing of the frames, their content, and the closing code. The later parts rely on the single
// sender sleep that the connection step waits for.
TEST_F(SubtitleService, EngineAudioReachesTheServiceAsSignedFramesAtTheSendersPace) {
    SpeechEndpoint speech(SpeechCredentials());
    UseService(speech.Port());
    EnterMeeting();
    meeting_->SubscribeAudioRawData();
    Feed(Tone(100));  // before any connection: dropped

    // Taken before the start and again after the connection, in whole seconds, so that the
    // timestamp in the request must lie between the two, ends included.
    const int64_t before = NowEpochMs() / 1000;
    helper_->Start("10086", window_.hwnd());
    ASSERT_TRUE(speech.WaitFor([&] { return speech.Connections() == 1; }));
    // The service can count the connection before the helper has noticed it, so the helper's own
    // state is awaited too. The sender must also be asleep already, or a later advance of the
    // clock could come before the sleep it is meant to end.
    ASSERT_TRUE(clock_->WaitUntil([&] { return helper_->IsConnected() && clock_->Asleep(28ms) == 1; }));
    const int64_t after = NowEpochMs() / 1000;
    EXPECT_EQ(helper_->QueuedAudioBytes(), 0u) << "audio from before the connection is not sent";

    // The upgrade request, which the service accepted (it checks the signature itself).
    const SpeechEndpoint::Handshake handshake = speech.Handshakes().at(0);
    EXPECT_EQ(handshake.status, 101);
    const testsupport::RecordedRequest& request = handshake.request;
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/ws/recognition/st/v1/ist");
    EXPECT_EQ(request.version, "HTTP/1.1");
    EXPECT_EQ(request.Header("Content-Type"), "application/json;charset=utf-8");
    EXPECT_EQ(request.Header("TransactionID"), kTransactionId);
    EXPECT_EQ(request.Header("x-app-user-id"), "halvodesk,10086");
    EXPECT_EQ(request.Header("secret-id"), kSecretId);
    const std::string timestamp = request.Header("x-timestamp");
    EXPECT_GE(std::stoll(timestamp), before);
    EXPECT_LE(std::stoll(timestamp), after);
    // The expected signature is computed from the timestamp the request carried. One made from the
    // current time could differ when a second has passed in between.
    const std::string signature = SpeechEndpoint::Sign(
        SubtitleHelper::SigningText(kSecretId, "halvodesk,10086", timestamp), kSigningKey);
    EXPECT_EQ(request.Header("Authorization"),
              std::string("app-hmac secretid=") + kSecretId + ",signature=" + signature);
    std::vector<std::string> names = request.HeaderNames();
    // Gives the position of a header in the request, or the number of headers if it is absent.
    auto at = [&](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    EXPECT_LT(at("TransactionID"), at("x-app-user-id"));
    EXPECT_LT(at("x-app-user-id"), at("secret-id"));
    EXPECT_LT(at("secret-id"), at("x-timestamp"));
    EXPECT_LT(at("x-timestamp"), at("Authorization"));
    // An absent header has the position names.size(), so this last check together with the four
    // rising positions above proves that all five are present as well as in order.
    EXPECT_LT(at("Authorization"), static_cast<long>(names.size()));

    const std::string log = Log();
    EXPECT_NE(log.find("WebSocket Requst: \nIP: \t\t127.0.0.1\nPort: \t\t" + std::to_string(speech.Port()) +
                       "\nURI: \t\t/ws/recognition/st/v1/ist\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Web Socket connect success!"), std::string::npos);
    // The signature counts as a secret here as well as the id and the key, so a log that printed
    // the Authorization header would fail.
    for (const std::string& secret : {std::string(kSecretId), std::string(kSigningKey), signature})
        EXPECT_EQ(log.find(secret), std::string::npos) << "no secret in the log";

    // 120 ms of audio: three frames, one per 28 ms of the sender's clock.
    const std::vector<int16_t> samples = Tone(120);
    Feed(samples);
    // Three frames out of 120 ms make 40 ms each: 640 samples at 16 kHz, or 1280 bytes of 16-bit
    // audio. All of it is queued at once, since the sender cannot wake until the clock moves.
    EXPECT_EQ(helper_->QueuedAudioBytes(), 3 * SubtitleAudioQueue::kFrameBytes);
    EXPECT_TRUE(speech.TextFrames().empty()) << "the sender sleeps between two frames";
    // Each pass checks both sides of the 28 ms limit. In the first, 27 ms leave the count of
    // finished sleeps at 0, and one more millisecond brings it to 1 and sends frame 1.
    for (size_t frames = 1; frames <= 3; ++frames) {
        clock_->Advance(27ms);
        EXPECT_EQ(clock_->Finished(28ms), static_cast<int>(frames - 1));
        clock_->Advance(1ms);
        ASSERT_TRUE(speech.WaitFor([&] { return speech.TextFrames().size() == frames; }));
        // The sender has to be back in its next sleep before the following pass advances the
        // clock, or the 27 ms could pass without counting towards that sleep.
        ASSERT_TRUE(clock_->WaitUntil(
            [&] { return clock_->Finished(28ms) == static_cast<int>(frames) && clock_->Asleep(28ms) == 1; }));
    }
    // A fourth period with nothing left to send. The sender wakes, finds no full frame and goes
    // back to sleep, so the service still has three.
    clock_->Advance(28ms);
    ASSERT_TRUE(clock_->WaitUntil([&] { return clock_->Finished(28ms) == 4 && clock_->Asleep(28ms) == 1; }));
    EXPECT_EQ(speech.TextFrames().size(), 3u) << "less than a frame waits for more audio";

    const std::string expected = Resampled(samples);
    // The resampled audio fills three frames exactly, so the joined blocks can be compared with
    // all of it and not just with a beginning.
    ASSERT_EQ(expected.size(), 3 * SubtitleAudioQueue::kFrameBytes);
    std::string sent;
    for (const std::string& frame : speech.TextFrames()) {
        Json::Value parsed;
        std::istringstream in(frame);
        ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &parsed, nullptr)) << frame;
        EXPECT_TRUE(parsed["endFlag"].asBool());
        EXPECT_EQ(parsed["srvSession"]["aue"].asString(), "raw");
        EXPECT_EQ(parsed["srvSession"]["dwa"].asString(), "wpgs");
        EXPECT_EQ(parsed["srvSession"]["rst"].asString(), "json");
        const std::string base64 = parsed["samples"].asString();
        // The line breaks are part of the text the service gets. An encoder set to write one
        // unbroken line would decode to the same audio but fail here.
        EXPECT_EQ(std::count(base64.begin(), base64.end(), '\n'), 24);
        std::string block = DecodeBase64(base64);
        EXPECT_EQ(block.size(), SubtitleAudioQueue::kFrameBytes);
        // Building the frame again from the decoded audio must give the same text byte for byte,
        // which also covers the fields and formatting that are not checked one by one above.
        EXPECT_EQ(frame, SubtitleHelper::BuildAudioFrame(SubtitleHelper::EncodeAudioBase64(block)));
        sent += block;
    }
    EXPECT_EQ(sent, expected) << "the engine's audio, resampled to 16 kHz, in order";

    // Stopping closes with 1000 and is no failure: nothing reconnects.
    helper_->Uninit();
    EXPECT_FALSE(helper_->IsConnected());
    ASSERT_TRUE(speech.WaitFor([&] { return speech.OpenConnections() == 0; }));
    // The whole list is compared, so a second close frame would fail as much as another code.
    EXPECT_EQ(speech.ClientCloses(), std::vector<int>{1000});
    helper_->Close();
    EXPECT_TRUE(clock_->BackOffs().empty());
    EXPECT_EQ(speech.Connections(), 1u);
}

// Sends six result frames, of which four become lines: type 1 gives a pending line and type 0 a
// final one. Type 2 is passed over, and so is the frame with the code 00001, although its type is
// 0.
TEST_F(SubtitleService, ResultFramesBecomeLinesEachAnnouncedToTheWindowTwice) {
    SpeechEndpoint speech(SpeechCredentials());
    UseService(speech.Port());
    helper_->Start("10086", window_.hwnd());
    ASSERT_TRUE(Connected(speech, 1));
    helper_->Start("10086", window_.hwnd());  // while connected: absorbed

    ASSERT_TRUE(speech.SendText(SpeechEndpoint::ResultFrame("1", {"你好"})));
    ASSERT_TRUE(speech.SendText(SpeechEndpoint::ResultFrame("1", {"你好", "世界"})));
    ASSERT_TRUE(speech.SendText(SpeechEndpoint::ResultFrame("2", {"another type"})));
    ASSERT_TRUE(speech.SendText(SpeechEndpoint::ResultFrame("0", {"not a success"}, "00001")));
    ASSERT_TRUE(speech.SendText(SpeechEndpoint::ResultFrame("0", {"你好，", "世界。"})));
    ASSERT_TRUE(speech.SendText(SpeechEndpoint::ResultFrame("1", {"next"})));
    // The second message of each pair is the one counted, so when the fourth has arrived the first
    // messages of all four pairs are in the log too.
    ASSERT_TRUE(PumpUntil([&] { return window_.Count(WM_IM_SEND_SUBTITLE) == 4; }));

    // The message parameter carries the line's type: 1 while the words may still change, 0 once
    // they are final.
    const std::vector<Announcement> expected = {
        {WM_SUBTITLE_LINE, 1}, {WM_IM_SEND_SUBTITLE, 1}, {WM_SUBTITLE_LINE, 1}, {WM_IM_SEND_SUBTITLE, 1},
        {WM_SUBTITLE_LINE, 0}, {WM_IM_SEND_SUBTITLE, 0}, {WM_SUBTITLE_LINE, 1}, {WM_IM_SEND_SUBTITLE, 1}};
    EXPECT_EQ(Announcements(window_), expected);
    for (const win32test::Received& received : window_.Only(WM_SUBTITLE_LINE))
        EXPECT_EQ(received.lParam, 0);

    std::deque<SubtitleItem> finals = helper_->GetFinalSubtitles();
    ASSERT_EQ(finals.size(), 1u);
    // The words of one result are joined without a separator, and the line is held in the ANSI
    // code page, not in the UTF-8 the service sent.
    EXPECT_EQ(finals.back().text, Utf8ToAnsi("你好，世界。"));
    // The line's time is in milliseconds and the formatter takes seconds.
    EXPECT_EQ(finals.back().clockText, FormatClockTime(finals.back().time / 1000));
    std::deque<SubtitleItem> pending = helper_->GetPendingSubtitles();
    // The earlier pending words no longer appear, so what remains is the text that came after the
    // final line.
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending.back().text, "next");
    // Proves that the second start made no connection of its own.
    EXPECT_EQ(speech.Connections(), 1u);
}

// Runs nine attempts against a port where nothing listens, moving the clock by exactly one delay
// each time. Audio is fed during each of the first eight waits to show that the queue stays empty.
TEST_F(SubtitleService, WhileTheServiceIsDownAttemptsBackOffAndNothingPilesUp) {
    UseService(ClosedPort());
    EnterMeeting();
    meeting_->SubscribeAudioRawData();
    helper_->Start("10086", window_.hwnd());

    // The delay doubles from one second and is capped at 30, so 16 is followed by 30 and not by
    // 32.
    const std::vector<std::chrono::milliseconds> expected = {1s, 2s, 4s, 8s, 16s, 30s, 30s, 30s};
    for (size_t waits = 1; waits <= expected.size(); ++waits) {
        const std::chrono::milliseconds delay = expected[waits - 1];
        // The number of waits tells a new 30 s wait from the one before it, which has the same
        // length. The sleeper count makes sure the advance below will end it.
        ASSERT_TRUE(clock_->WaitUntil([&] {
            return clock_->BackOffs().size() == waits && clock_->Asleep(delay) == 1;
        })) << delay.count();
        Feed(Tone(200));
        EXPECT_EQ(helper_->QueuedAudioBytes(), 0u) << "no audio is kept while nothing is connected";
        clock_->Advance(delay);
    }
    // The eighth advance leads to a ninth attempt and a ninth wait. The delays so far add up to 1
    // + 2 + 4 + 8 + 16 + 30 + 30 + 30 = 121 seconds.
    ASSERT_TRUE(
        clock_->WaitUntil([&] { return clock_->BackOffs().size() == 9 && clock_->Asleep(30s) == 1; }));
    std::vector<std::chrono::milliseconds> backOffs = expected;
    backOffs.push_back(30s);
    EXPECT_EQ(clock_->BackOffs(), backOffs);

    // Nine attempts in two minutes, four records each.
    EXPECT_EQ(LogCount("Web Socket start connect"), 9u);
    EXPECT_EQ(LogCount("WebSocket Requst"), 9u);
    EXPECT_EQ(LogCount("Web Socket Create Reconnect"), 9u);
    EXPECT_EQ(LogCount("Connection refused"), 9u) << Log();
    // Nine starts and nine reconnections make 18. The request record is spelled without the space
    // and so is not among them.
    EXPECT_EQ(LogCount("Web Socket"), 18u) << "nothing else";

    // Switched off during the wait: the attempts end.
    SwitchSubtitles(false);
    // Lets the ninth wait run its full length, so an attempt that was still to come would be made
    // now and raise the count.
    clock_->Advance(30s);
    helper_->Close();
    EXPECT_EQ(LogCount("Web Socket start connect"), 9u);
    EXPECT_EQ(clock_->BackOffs(), backOffs);
}

// Stops the helper while it waits to reconnect, then shows that the wait is abandoned, that no
// attempt follows however far the clock moves, and that a new start still works.
TEST_F(SubtitleService, StoppingDuringAReconnectionNeverReconnects) {
    SpeechEndpoint speech(SpeechCredentials());
    UseService(speech.Port());
    helper_->Start("10086", window_.hwnd());
    ASSERT_TRUE(Connected(speech, 1));

    ASSERT_TRUE(speech.Cut());
    ASSERT_TRUE(clock_->WaitUntil([&] { return clock_->Asleep(1s) == 1; }))
        << "a lost connection waits a second";
    EXPECT_FALSE(helper_->IsConnected());
    EXPECT_NE(Log().find("Web Socket receive Error: "), std::string::npos);
    helper_->Uninit();
    // The clock has not moved, so the sleep can only have ended because stopping woke it.
    ASSERT_TRUE(clock_->WaitUntil([&] { return clock_->Asleep(1s) == 0; }));
    // Far more than the one-second delay, so a reconnection that had merely been postponed would
    // show in the counts below.
    clock_->Advance(1min);
    helper_->Close();
    EXPECT_EQ(speech.Connections(), 1u);
    EXPECT_EQ(LogCount("Web Socket start connect"), 1u);

    // The next start connects at once.
    helper_->Start("10086", window_.hwnd());
    // No advance of the clock comes before this, so the new start cannot be serving out the old
    // delay.
    ASSERT_TRUE(Connected(speech, 2));
}

// Sends frames that cannot become lines, then a good one over the same connection, and finally one
// so large that the connection is given up. Frames arrive in order, so the first announced line
// shows what became of those before it.
TEST_F(SubtitleService, OversizedMalformedAndNonUtf8FramesAreSurvived) {
    SpeechEndpoint speech(SpeechCredentials());
    UseService(speech.Port());
    helper_->Start("10086", window_.hwnd());
    ASSERT_TRUE(Connected(speech, 1));

    ASSERT_TRUE(speech.SendText("not json at all"));
    ASSERT_TRUE(speech.SendText("\xff\xfe{\"code\":\"00000\"}"));
    // The JSON around it is well formed, but the text is not UTF-8: the byte c3 opens a two-byte
    // character and 28 cannot continue it.
    ASSERT_TRUE(speech.SendText(SpeechEndpoint::ResultFrame("0", {"\xc3\x28"})));
    // This frame and the next are valid JSON with values of the wrong kind: a number where the
    // result's content belongs and an array where the code should be a string. Reading them must
    // not end the receiver.
    ASSERT_TRUE(speech.SendText(R"({"code":"00000","data":{"result":{"cn":1}}})"));
    ASSERT_TRUE(speech.SendText(R"({"code":["00000"],"data":{}})"));
    ASSERT_TRUE(
        speech.SendFrame("", Poco::Net::WebSocket::FRAME_FLAG_FIN | Poco::Net::WebSocket::FRAME_OP_PING));
    const std::string longLine(5000, 'a');  // more than a 4 KiB buffer would take
    ASSERT_TRUE(speech.SendText(SpeechEndpoint::ResultFrame("0", {longLine})));
    ASSERT_TRUE(PumpUntil([&] { return window_.Count(WM_SUBTITLE_LINE) == 1; }));
    // One final line in all, and it is the long one, so none of the frames before it left a line
    // behind.
    ASSERT_EQ(helper_->GetFinalSubtitles().size(), 1u);
    EXPECT_EQ(helper_->GetFinalSubtitles().back().text, longLine);
    EXPECT_TRUE(helper_->IsConnected());
    EXPECT_TRUE(clock_->BackOffs().empty());
    // The operation code shares its field with the FIN bit, so it has to be masked out before the
    // comparison.
    ASSERT_TRUE(speech.WaitFor([&] {
        for (const SpeechEndpoint::Frame& frame : speech.Frames())
            if ((frame.flags & Poco::Net::WebSocket::FRAME_OP_BITMASK) == Poco::Net::WebSocket::FRAME_OP_PONG)
                return true;
        return false;
    })) << "a ping is answered";

    // A frame over 1 MiB ends the connection; the client is back a second later.
    speech.SendText(std::string(2 << 20, 'x'));
    ASSERT_TRUE(clock_->WaitUntil([&] { return clock_->Asleep(1s) == 1; }));
    EXPECT_NE(Log().find("Web Socket receive Error: "), std::string::npos);
    clock_->Advance(1s);
    ASSERT_TRUE(Connected(speech, 2));
    ASSERT_TRUE(speech.SendText(SpeechEndpoint::ResultFrame("0", {"back"})));
    // Two announcements in all: the long line from the first connection and this one.
    ASSERT_TRUE(PumpUntil([&] { return window_.Count(WM_SUBTITLE_LINE) == 2; }));
    EXPECT_EQ(helper_->GetFinalSubtitles().back().text, "back");
}

// Ends one connection with a close frame and the next by cutting it while audio is queued. Both
// lead to a new connection after one second, and neither may kill the process with a signal.
TEST_F(SubtitleService, AServiceThatClosesOrCutsIsReconnectedAfterASecondEachTime) {
    struct sigaction current {};
    // With no new action given, the call only reads the current one. The default action for
    // SIGPIPE ends the process, so this test can tell a send that raises the signal from one that
    // does not.
    ASSERT_EQ(sigaction(SIGPIPE, nullptr, &current), 0);
    ASSERT_EQ(current.sa_handler, SIG_DFL) << "a SIGPIPE would end this test";

    SpeechEndpoint speech(SpeechCredentials());
    UseService(speech.Port());
    EnterMeeting();
    meeting_->SubscribeAudioRawData();
    helper_->Start("10086", window_.hwnd());
    ASSERT_TRUE(Connected(speech, 1));

    ASSERT_TRUE(speech.SendClose(1000));
    ASSERT_TRUE(clock_->WaitUntil([&] { return clock_->Asleep(1s) == 1; }));
    ASSERT_TRUE(speech.WaitFor([&] { return speech.ClientCloses() == std::vector<int>{1000}; }))
        << "the client answers the close";
    clock_->Advance(1s);
    ASSERT_TRUE(Connected(speech, 2));

    // Audio keeps going out while the service cuts the connection: sends to a peer that has
    // gone fail quietly.
    ASSERT_TRUE(clock_->WaitUntil([&] { return clock_->Asleep(28ms) == 1; }));
    // 400 ms are ten frames of 40 ms. One goes out before the cut, which leaves audio for the
    // sender to try afterwards.
    Feed(Tone(400));
    clock_->Advance(28ms);
    ASSERT_TRUE(speech.WaitFor([&] { return speech.TextFrames().size() == 1; }));
    ASSERT_TRUE(speech.Cut());
    // Five periods are 140 ms together, too little to end a one-second wait that may already have
    // begun.
    for (int i = 0; i < 5; ++i)
        clock_->Advance(28ms);
    ASSERT_TRUE(clock_->WaitUntil([&] { return clock_->BackOffs().size() == 2 && clock_->Asleep(1s) == 1; }));
    EXPECT_EQ(clock_->BackOffs(), (std::vector<std::chrono::milliseconds>{1s, 1s}))
        << "back to 1 s after a connection";
    clock_->Advance(1s);
    ASSERT_TRUE(Connected(speech, 3));
}

// Makes three attempts: one refused by the service, one with a key the service does not accept,
// and one that succeeds. The wait doubles between the first two because neither of them became a
// connection.
TEST_F(SubtitleService, ARefusedOrWronglySignedUpgradeIsAFailedAttempt) {
    SpeechEndpoint speech(SpeechCredentials());
    speech.Refuse(503);
    UseService(speech.Port(), {{"SigningKey", "SomeOtherKeySomeOtherKeySomeOthe"}});
    helper_->Start("10086", window_.hwnd());
    ASSERT_TRUE(clock_->WaitUntil([&] { return clock_->Asleep(1s) == 1; }));
    ASSERT_EQ(speech.Handshakes().size(), 1u);
    // The refusal takes precedence over the wrong key, which would give 401 as it does on the
    // second attempt.
    EXPECT_EQ(speech.Handshakes()[0].status, 503);
    EXPECT_NE(Log().find("Cannot upgrade to WebSocket connection"), std::string::npos) << Log();

    speech.Refuse(0);
    clock_->Advance(1s);
    ASSERT_TRUE(clock_->WaitUntil([&] { return clock_->BackOffs().size() == 2 && clock_->Asleep(2s) == 1; }));
    ASSERT_EQ(speech.Handshakes().size(), 2u);
    EXPECT_EQ(speech.Handshakes()[1].status, 401) << "the wrong key signs wrongly";

    // The settings change during the wait and the next attempt succeeds with them, so they are
    // read for each attempt and not just at the start.
    UseService(speech.Port());
    clock_->Advance(2s);
    // The number is 1 although this is the third handshake, since refused upgrades do not count as
    // connections.
    ASSERT_TRUE(Connected(speech, 1));
    ASSERT_EQ(speech.Handshakes().size(), 3u);
    EXPECT_EQ(speech.Handshakes()[2].status, 101);
}

TEST_F(SubtitleService, WssVerifiesTheServicesCertificate) {
    SpeechEndpoint speech(SpeechCredentials(), SpeechEndpoint::Tls);
    UseService(speech.Port(), {{"Scheme", "wss"}});
    ASSERT_TRUE(net::InstallClientTlsContext(""));  // the system's roots only: the test CA is unknown
    helper_->Start("10086", window_.hwnd());
    ASSERT_TRUE(clock_->WaitUntil([&] { return clock_->Asleep(1s) == 1; }));
    // The attempt fails in the TLS handshake, before the upgrade request with its id and signature
    // is written.
    EXPECT_TRUE(speech.Handshakes().empty()) << "nothing is sent to an unverified service";

    // Installed while the helper waits. The next attempt picks it up without a restart of the
    // helper.
    ASSERT_TRUE(net::InstallClientTlsContext(testsupport::TestCertificates::Get().caFile));
    clock_->Advance(1s);
    ASSERT_TRUE(Connected(speech, 1));
    ASSERT_EQ(speech.Handshakes().size(), 1u);
    EXPECT_TRUE(speech.Handshakes()[0].request.secure);
    ASSERT_TRUE(speech.SendText(SpeechEndpoint::ResultFrame("0", {"secure"})));
    ASSERT_TRUE(PumpUntil([&] { return window_.Count(WM_SUBTITLE_LINE) == 1; }));
    EXPECT_EQ(helper_->GetFinalSubtitles().back().text, "secure");
}

TEST_F(SubtitleService, WssRefusesACertificateForAnotherHost) {
    SpeechEndpoint speech(SpeechCredentials(), SpeechEndpoint::TlsWrongHost);
    UseService(speech.Port(), {{"Scheme", "wss"}});
    // The authority is known here, so the host name in the certificate is the one thing left to
    // refuse.
    ASSERT_TRUE(net::InstallClientTlsContext(testsupport::TestCertificates::Get().caFile));
    helper_->Start("10086", window_.hwnd());
    ASSERT_TRUE(clock_->WaitUntil([&] { return clock_->Asleep(1s) == 1; }));
    EXPECT_TRUE(speech.Handshakes().empty());
    EXPECT_FALSE(helper_->IsConnected());
}

TEST_F(SubtitleService, StoppingEndsAnAttemptThatWaitsForTheServicesAnswer) {
    // Atomic because the listener's handler raises it while the test's thread polls it.
    std::atomic<int> accepted{0};
    testsupport::TcpListener silent([&](Poco::Net::StreamSocket& socket) {
        ++accepted;
        char buffer[512];
        // Reads the request and sends nothing back, so the client stays in the middle of its
        // upgrade. The loop ends when the client closes the connection; a reset arrives as an
        // exception and ends it too.
        try {
            while (socket.receiveBytes(buffer, sizeof buffer) > 0) {
            }
        } catch (const Poco::Exception&) {
        }
    });
    silent.Start();
    UseService(silent.Port());
    helper_->Start("10086", window_.hwnd());
    // Closing before the connection is accepted would not exercise the wait for the answer.
    ASSERT_TRUE(clock_->WaitUntil([&] { return accepted == 1; }));
    helper_->Close();  // does not wait out the attempt's time-outs
    EXPECT_EQ(LogCount("Timeout"), 0u) << Log();
    EXPECT_EQ(LogCount("Web Socket start connect"), 1u);
    EXPECT_TRUE(clock_->BackOffs().empty());
}

// Tries one unusable value at a time and expects a log record that names the setting but does not
// show its value, with no handshake reaching the service.
TEST_F(SubtitleService, ValuesThatDoNotBelongInAHeaderStopTheAttemptBeforeAnyRequest) {
    SpeechEndpoint speech(SpeechCredentials());
    SwitchSubtitles(false);  // one attempt each
    // An empty setting name marks the case where the settings are good and the user id is at
    // fault. Its line break would otherwise begin a header line of its own in the request.
    struct Case {
        std::string setting;
        std::string value;
        std::string userId;
    } cases[] = {
        {"SecretId", "Abc: X-Injected", "10086"},
        {"TransactionId", "0123abcd", "10086"},
        {"Host", "127.0.0.1 evil", "10086"},
        {"Scheme", "http", "10086"},
        {"Port", "0", "10086"},
        {"SigningKey", "", "10086"},
        {"", "", "10086\r\nX-Injected: 1"},
    };
    // The log is kept across the cases, so the expected number of records grows by one with each.
    size_t refusals = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting + " " + c.userId);
        if (c.setting.empty())
            UseService(speech.Port());
        else
            UseService(speech.Port(), {{c.setting, c.value}});
        // A helper of its own for each case, so no state is carried over from the attempt before.
        SubtitleHelper helper(clock_);
        helper.Start(c.userId, window_.hwnd());
        ++refusals;
        ASSERT_TRUE(
            clock_->WaitUntil([&] { return LogCount("Web Socket settings are not usable: ") == refusals; }));
        helper.Close();
        const std::string named = c.setting.empty() ? "the user id" : "Speech." + c.setting;
        // Exactly one record in the whole log names this setting, so a case cannot pass on the
        // record of another.
        EXPECT_EQ(LogCount("Web Socket settings are not usable: " + named), 1u);
        EXPECT_EQ(LogCount("X-Injected"), 0u) << "the value is not logged";
    }
    EXPECT_TRUE(speech.Handshakes().empty());
}

}  // namespace
