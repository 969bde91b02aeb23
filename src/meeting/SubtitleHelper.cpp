// SubtitleHelper: the instance, the audio path and the recognised lines. The connection is
// SubtitleConnection.cpp, the wire formats SubtitleProtocol.cpp.

#include "meeting/SubtitleHelper.h"

#include "core/Log.h"
#include "core/Text.h"
#include "core/TimeHelpers.h"
#include "core/WindowMessages.h"
#include "win32/Message.h"

SubtitleHelper& SubtitleHelper::GetInstance() {
    // Heap-allocated and never destroyed: its threads may outlive static destruction.
    static SubtitleHelper* instance = new SubtitleHelper();
    return *instance;
}

void SubtitleHelper::Start(std::string userId, HWND targetWindow) {
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        userId_ = std::move(userId);
    }
    targetWindow_ = targetWindow;
    InitWebsocket();
    InitResampler();
}

void SubtitleHelper::InitResampler() {
    audio_.InitResampler();
}

void SubtitleHelper::PushAudio(const char* bytes, size_t length) {
    if (!bytes || !connected_ || !audio_.HasResampler())
        return;
    audio_.Push(bytes, length);
}

void SubtitleHelper::PushFinalSubtitle(const SubtitleItem& item) {
    std::lock_guard<std::mutex> lock(linesMutex_);
    pendingLines_.clear();
    if (finalLines_.size() > kMaxFinalLines)
        finalLines_.pop_front();
    finalLines_.push_back(item);
}

void SubtitleHelper::PushPendingSubtitle(const SubtitleItem& item) {
    std::lock_guard<std::mutex> lock(linesMutex_);
    pendingLines_.push_back(item);
}

void SubtitleHelper::ClearSubtitles() {
    std::lock_guard<std::mutex> lock(linesMutex_);
    finalLines_.clear();
    pendingLines_.clear();
}

std::deque<SubtitleItem> SubtitleHelper::GetFinalSubtitles() const {
    std::lock_guard<std::mutex> lock(linesMutex_);
    return finalLines_;
}

std::deque<SubtitleItem> SubtitleHelper::GetPendingSubtitles() const {
    std::lock_guard<std::mutex> lock(linesMutex_);
    return pendingLines_;
}

void SubtitleHelper::OnRecognitionFrame(std::string frame) {
    // The words are decoded from UTF-8 first and only then converted for the windows, so a
    // character that code page 936 lacks costs that character, not the whole line.
    if (!IsValidUtf8(frame))
        return;
    std::string type;
    std::string words;
    if (!DecodeRecognitionFrame(frame, type, words) || (type != "0" && type != "1"))
        return;
    SubtitleItem item;
    item.time = NowEpochMs();
    item.clockText = FormatClockTime(item.time / 1000);
    item.text = Utf8ToAnsi(words);
    item.type = type == "0" ? 0 : 1;
    if (item.type == 0)
        PushFinalSubtitle(item);
    else
        PushPendingSubtitle(item);
    Announce(item.type);
}

void SubtitleHelper::Announce(int type) {
    HWND window = targetWindow_;
    if (!window)
        return;
    PostMessageW(window, WM_SUBTITLE_LINE, static_cast<WPARAM>(type), 0);
    PostMessageW(window, WM_IM_SEND_SUBTITLE, static_cast<WPARAM>(type), 0);
}
