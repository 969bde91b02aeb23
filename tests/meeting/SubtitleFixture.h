#pragma once
// Shared by the tests of the live-subtitle connection: the engine stand-in in a meeting (via
// MeetingFixture) whose mixed audio reaches a SubtitleHelper the way the main window hands it
// over, the helper on a manual clock, the speech service's settings, a window that receives
// the line messages, and this test's own log file.

#include <gtest/gtest.h>

#include <Poco/Net/StreamSocket.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/GlobalData.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "meeting/ManualSubtitleClock.h"
#include "meeting/MeetingFixture.h"
#include "meeting/SubtitleHelper.h"
#include "platform/win32/TestWindow.h"
#include "support/ScratchHome.h"
#include "support/SpeechEndpoint.h"

namespace meetingtest {

using namespace std::chrono_literals;

inline constexpr char kSecretId[] = "AbCdEfGhIjKlMnOpQrStUvWxYz012345";
inline constexpr char kSigningKey[] = "K3yK3yK3yK3yK3yK3yK3yK3yK3yK3yK3";
inline constexpr char kTransactionId[] = "0123456789ABCDEF0123456789ABCDEF";

inline testsupport::SpeechEndpoint::Credentials SpeechCredentials() {
    return {kSecretId, kSigningKey, kTransactionId};
}

// Hands the meeting's audio to the helper as the main window does: silent buffers stay out.
struct AudioForwardingSink : MeetingSink {
    void onMeetingAudioData(HLVSDK::AudioRawData* data) override {
        const char* bytes = data->GetBuffer();
        const unsigned int length = data->GetBufferLen();
        if (helper && std::any_of(bytes, bytes + length, [](char byte) { return byte != 0; }))
            helper->PushAudio(bytes, length);
    }
    SubtitleHelper* helper = nullptr;
};

// `milliseconds` of a tone at 32 kHz, never silent for a whole 10 ms buffer.
inline std::vector<int16_t> Tone(int milliseconds, int phase = 0) {
    std::vector<int16_t> samples(static_cast<size_t>(milliseconds) * 32);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(6000 * std::sin(0.031 * static_cast<double>(i + phase)) + 100);
    return samples;
}

class SubtitleFixture : public MeetingFixture {
protected:
    void SetUp() override {
        MeetingFixture::SetUp();
        ASSERT_TRUE(hlog::StartFileLog(LogFile().wstring(), hlog::Severity::Debug, 100000000, 2));
        SwitchSubtitles(true);
        helper_ = std::make_unique<SubtitleHelper>(clock_);
        audioSink_.helper = helper_.get();
        meeting_->SetEvent(&audioSink_);
    }

    void TearDown() override {
        meeting_->UnSubscribeAudioRawData();
        audioSink_.helper = nullptr;
        helper_.reset();
        SwitchSubtitles(false);
        MeetingFixture::TearDown();
    }

    // The speech service's settings: every value as given unless a test overrides one.
    void UseService(std::uint16_t port, std::vector<std::pair<std::string, std::string>> overrides = {}) {
        std::vector<std::pair<std::string, std::string>> values = {
            {"Scheme", "ws"},        {"Host", "127.0.0.1"},       {"Port", std::to_string(port)},
            {"SecretId", kSecretId}, {"SigningKey", kSigningKey}, {"TransactionId", kTransactionId}};
        for (const auto& [name, value] : overrides)
            for (auto& entry : values)
                if (entry.first == name)
                    entry.second = value;
        std::ofstream file(home_.Root() / "settings.ini", std::ios::trunc);
        file << "[Speech]\n";
        for (const auto& [name, value] : values)
            file << name << " = " << value << "\n";
        file.close();
        settings::Reload();
    }

    static void SwitchSubtitles(bool on) {
        gdata::GlobalData::getInstance().updateSubtitleStyle(
            [on](SubtitleStyle& style) { style.isOpenSubtitles = on; });
    }

    // A port on which nothing listens: bound, so that no other program takes it meanwhile,
    // and never listening, so that every connection is refused.
    std::uint16_t ClosedPort() {
        closedPort_ = Poco::Net::StreamSocket(Poco::Net::SocketAddress::IPv4);
        closedPort_.impl()->bind(Poco::Net::SocketAddress("127.0.0.1", 0), false);
        return closedPort_.address().port();
    }

    // Through the engine's audio thread, as the meeting would deliver it.
    void Feed(const std::vector<int16_t>& samples) {
        fake::FeedAudio(samples);
        fake::WaitUntilAudioDelivered();
    }

    // Both ends have the `count`-th connection open (the client may see it first).
    ::testing::AssertionResult Connected(const testsupport::SpeechEndpoint& speech, size_t count) {
        if (clock_->WaitUntil([&] { return helper_->IsConnected(); }) &&
            speech.WaitFor([&] { return speech.Connections() == count && speech.OpenConnections() == 1; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "connection " << count << " is not open at both ends; the log:\n"
               << Log();
    }

    std::filesystem::path LogFile() const { return home_.Root() / "subtitles.log"; }
    std::string Log() const { return testsupport::ReadFileBytes(LogFile()); }
    size_t LogCount(const std::string& text) const {
        const std::string log = Log();
        size_t count = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size()))
            ++count;
        return count;
    }

    std::shared_ptr<ManualSubtitleClock> clock_ = std::make_shared<ManualSubtitleClock>();
    std::unique_ptr<SubtitleHelper> helper_;
    AudioForwardingSink audioSink_;
    win32test::TestWindow window_;
    Poco::Net::StreamSocket closedPort_;
};

}  // namespace meetingtest
