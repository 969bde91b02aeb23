#pragma once
// SubtitleHelper: the client side of the live subtitles. It takes the meeting audio that the
// engine delivers, streams it to the speech-recognition service over a signed websocket, keeps
// the recognised lines (a history of at most 3001 final lines, and the pending lines of the
// sentence in progress) and posts WM_SUBTITLE_LINE, then WM_IM_SEND_SUBTITLE, to the target
// window for every line it stores.
//
// Threads: Start, Uninit and Close come from the main thread; PushAudio from the engine's
// audio thread (it only converts and queues); the line accessors from any thread. One
// connection thread makes the attempts and waits out the back-off between them; an open
// connection has one sender and one receiver thread. None of them touches a window. While the
// subtitle switch (SubtitleStyle::isOpenSubtitles) is on, a failed attempt or a lost
// connection is tried again after 1 s, doubling up to 30 s (back to 1 s after a connection
// opened); Uninit stops that until the next Start. Every thread catches and logs what it
// throws; a result frame that does not decode is ignored.
//
// The service address and credentials are settings (Speech.*, core/Settings.h), read at
// each attempt.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "meeting/SubtitleAudio.h"
#include "meeting/SubtitleClock.h"
#include "meeting/SubtitleItem.h"
#include "win32/Types.h"

class SubtitleHelper {
public:
    static constexpr char kRequestPath[] = "/ws/recognition/st/v1/ist";
    static constexpr size_t kMaxFinalLines = 3000;  // more than this and the oldest goes first
    static constexpr int kMaxFramePayload = 1 << 20;
    static constexpr std::chrono::milliseconds kSendPace{28};
    static constexpr std::chrono::milliseconds kFirstRetryDelay{1000};
    static constexpr std::chrono::milliseconds kLongestRetryDelay{30000};

    // The process-wide instance, on the steady clock. Never destroyed: Close ends its threads.
    static SubtitleHelper& GetInstance();

    explicit SubtitleHelper(std::shared_ptr<SubtitleClock> clock = MakeSteadySubtitleClock());
    ~SubtitleHelper();  // Close
    SubtitleHelper(const SubtitleHelper&) = delete;
    SubtitleHelper& operator=(const SubtitleHelper&) = delete;

    // Keeps the user id (for the request headers) and the window to post lines to, starts a
    // connection attempt unless one runs or a connection is open, and makes the resampler.
    void Start(std::string userId, HWND targetWindow);
    void InitResampler();
    // Stops the connection: audio is dropped from now on, the connection closes with status
    // 1000 (an attempt still waiting for the service is cut short) and nothing reconnects.
    // Returns at once; the lines stay.
    void Uninit();
    // Uninit, then waits until the client's threads have ended (for shut-down).
    void Close();

    // Meeting audio (16-bit little-endian mono at 32000 Hz): resampled and queued while a
    // connection is open, dropped otherwise.
    void PushAudio(const char* bytes, size_t length);

    void PushFinalSubtitle(const SubtitleItem& item);
    void PushPendingSubtitle(const SubtitleItem& item);
    void ClearSubtitles();
    std::deque<SubtitleItem> GetFinalSubtitles() const;
    std::deque<SubtitleItem> GetPendingSubtitles() const;

    // Decodes one frame of the service and stores and announces its line.
    void OnRecognitionFrame(std::string frame);

    bool IsConnected() const { return connected_.load(); }
    size_t QueuedAudioBytes() const { return audio_.Size(); }

    // ---- The service's wire formats (stateless) ----
    // x-app-user-id of a user.
    static std::string AppUserId(const std::string& userId);
    // The text the signature covers.
    static std::string SigningText(const std::string& secretId, const std::string& appUserId,
                                   const std::string& timestamp);
    // HMAC-SHA256 of `text` under `key`, in Base64 with "_" for "/" and "-" for "+".
    static std::string MakeSignature(std::string text, std::string key);
    // Base64 of one audio block, a line feed after every 72 characters and at the end.
    static std::string EncodeAudioBase64(const std::string& bytes);
    // {"endFlag":true,"samples":<base64>,"srvSession":{"aue":"raw","dwa":"wpgs","rst":"json"}}
    static std::string BuildAudioFrame(const std::string& base64);
    // The type ("0" final, "1" pending, or what the service sent) and the joined words (UTF-8)
    // of a result frame; false when it is not one, or carries no words.
    static bool DecodeRecognitionFrame(const std::string& frame, std::string& type, std::string& words);

private:
    struct Connection;
    class PublishedAttempt;

    void InitWebsocket();
    void Reconnect();
    // After an attempt, a connection or a wait: end the connection thread (stopped, or the
    // switch is off), restart at once (started again since a stop), or retry after a wait.
    enum class Next { End, Restart, Retry };
    void ConnectLoop(unsigned stopsSeen);
    Next Decide(unsigned& stopsSeen);
    bool ConnectOnce(unsigned stopsSeen);
    void WaitWhileConnected(unsigned stopsSeen);
    void CloseConnection(bool stopping);
    void StartSendThread();
    void StartRecvThread();
    void SendLoop();
    void RecvLoop();
    void SendFrame(const std::string& frame);
    void RecvFrame();
    void ConnectionFailed(const std::string& what);
    void Announce(int type);

    const std::shared_ptr<SubtitleClock> clock_;
    std::atomic<HWND> targetWindow_{nullptr};
    SubtitleAudioQueue audio_;
    std::atomic<bool> connected_{false};

    mutable std::mutex linesMutex_;
    std::deque<SubtitleItem> finalLines_;
    std::deque<SubtitleItem> pendingLines_;

    // The connection thread and what it acts on.
    std::mutex stateMutex_;
    std::condition_variable stateChanged_;
    std::string userId_;
    bool connectThreadRunning_ = false;
    std::thread connectThread_;
    std::atomic<bool> wanted_{false};  // between Start and Uninit
    std::atomic<unsigned> stops_{0};   // Uninit calls so far

    // The socket of the attempt in progress, or -1.
    std::mutex attemptMutex_;
    int attemptSocket_ = -1;

    // The open connection: replaced by the connection thread only while no sender or
    // receiver runs.
    std::unique_ptr<Connection> connection_;
};
