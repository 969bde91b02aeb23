// Raw meeting audio: frames that tests feed are handed to the subscriber on the engine's own
// audio thread, 10 ms (640 bytes) at a time. UnSubscribe waits for a callback in progress, so
// none starts or runs after it returns (a callback may unsubscribe from inside itself).

#include <condition_variable>
#include <deque>

#include "meetingsdk/EngineState.h"

namespace HLVSDK::detail {
namespace {

constexpr unsigned int kSampleRate = 32000;
// 32000 / 100 = 320 samples in 10 ms, times 2 bytes each = 640 bytes for the single channel.
constexpr size_t kFrameBytes = kSampleRate / 100 * sizeof(int16_t);

// Lives only for the length of one callback, so a delegate that needs the samples later must copy
// them.
class Frame : public AudioRawData {
public:
    explicit Frame(std::vector<char> bytes) : bytes_(std::move(bytes)) {}
    char* GetBuffer() override { return bytes_.data(); }
    unsigned int GetBufferLen() override { return static_cast<unsigned int>(bytes_.size()); }
    unsigned int GetSampleRate() override { return kSampleRate; }
    unsigned int GetChannelNum() override { return 1; }

private:
    std::vector<char> bytes_;
};

struct QueuedFrame {
    std::vector<char> bytes;
    std::optional<uint32_t> userId;  // one participant's audio, else the mixed audio
};

// Uses two locks: delivery_ guards the delegate and queueMutex_ guards the queue and flags. Run
// lets go of queueMutex_ before delivering, so frames can be fed while a callback runs.
class AudioThread {
public:
    void Subscribe(IAudioRawDataDelegate* delegate) {
        {
            std::lock_guard<std::recursive_mutex> lock(delivery_);
            delegate_ = delegate;
        }
        std::lock_guard<std::mutex> lock(queueMutex_);
        // True before the first subscription and after Stop has joined the thread. Otherwise a new
        // subscription only replaces the delegate.
        if (!thread_.joinable()) {
            // Without this reset a thread started after Stop would leave its loop at once.
            stopping_ = false;
            thread_ = std::thread([this] { Run(); });
        }
    }

    // Taking delivery_ is what waits for a running callback; being recursive, it also lets the
    // callback itself get through. The thread keeps running and drops frames meanwhile.
    void Unsubscribe() {
        std::lock_guard<std::recursive_mutex> lock(delivery_);
        delegate_ = nullptr;
    }

    void Feed(const int16_t* samples, size_t count, std::optional<uint32_t> userId) {
        const char* bytes = reinterpret_cast<const char*>(samples);
        size_t total = count * sizeof(int16_t);
        std::lock_guard<std::mutex> lock(queueMutex_);
        for (size_t offset = 0; offset < total; offset += kFrameBytes) {
            // The last piece may be short and is not padded: 1000 samples are 2000 bytes, queued
            // as 640, 640, 640 and 80.
            size_t length = std::min(kFrameBytes, total - offset);
            queue_.push_back({std::vector<char>(bytes + offset, bytes + offset + length), userId});
        }
        wake_.notify_all();
    }

    // With no thread running it returns at once, since queued frames would never drain. Do not
    // call it from a callback: busy_ stays true until that callback returns.
    void WaitUntilDelivered() {
        std::unique_lock<std::mutex> lock(queueMutex_);
        idle_.wait(lock, [this] { return (queue_.empty() && !busy_) || !thread_.joinable(); });
    }

    void Stop() {
        {
            std::lock_guard<std::mutex> lock(queueMutex_);
            stopping_ = true;
            wake_.notify_all();
        }
        // The lock is released by now because Run needs it to see stopping_. A thread cannot join
        // itself, hence the id check.
        if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
            thread_.join();
        std::lock_guard<std::mutex> lock(queueMutex_);
        queue_.clear();
        Unsubscribe();
        idle_.notify_all();
    }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(queueMutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Tested before the queue is read, so frames still waiting at a stop are not
            // delivered.
            if (stopping_)
                break;
            QueuedFrame next = std::move(queue_.front());
            queue_.pop_front();
            // Set under the same lock as the pop, so a waiter never sees an empty queue while a
            // frame is still on its way.
            busy_ = true;
            lock.unlock();
            Deliver(std::move(next));
            lock.lock();
            busy_ = false;
            if (queue_.empty())
                idle_.notify_all();
        }
        busy_ = false;
        idle_.notify_all();
    }

    void Deliver(QueuedFrame queued) {
        std::lock_guard<std::recursive_mutex> lock(delivery_);
        // Frames that arrive without a subscriber are dropped, not saved for the next one.
        if (!delegate_)
            return;
        Frame frame(std::move(queued.bytes));
        if (queued.userId)
            delegate_->onOneWayAudioRawDataReceived(&frame, *queued.userId);
        else
            delegate_->onMixedAudioRawDataReceived(&frame);
    }

    std::recursive_mutex delivery_;  // held while a callback runs
    IAudioRawDataDelegate* delegate_ = nullptr;
    std::mutex queueMutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<QueuedFrame> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

AudioThread& Audio() {
    static AudioThread* audio = new AudioThread();  // outlives late callers at exit
    return *audio;
}

class AudioRawDataHelper : public IAudioRawDataHelper {
public:
    SDKError Subscribe(IAudioRawDataDelegate* delegate) override {
        {
            Engine& engine = Engine::Instance();
            std::lock_guard<std::mutex> lock(engine.mutex);
            if (int code = engine.Record("rawaudio.Subscribe"))
                return static_cast<SDKError>(code);
            if (!engine.state.initialised)
                return SDKERR_NOT_INITIALISED;
            if (!delegate)
                return SDKERR_INVALID_ARGUMENT;
        }
        // Called after engine.mutex is released, because it can wait for a running callback that
        // may itself need the engine.
        Audio().Subscribe(delegate);
        return SDKERR_OK;
    }
    SDKError UnSubscribe() override {
        {
            Engine& engine = Engine::Instance();
            std::lock_guard<std::mutex> lock(engine.mutex);
            if (int code = engine.Record("rawaudio.UnSubscribe"))
                return static_cast<SDKError>(code);
        }
        Audio().Unsubscribe();
        return SDKERR_OK;
    }
};

}  // namespace

IAudioRawDataHelper* AudioRawDataObject() {
    static AudioRawDataHelper helper;
    return &helper;
}

void StopAudioThread() {
    Audio().Stop();
}

void FeedAudioFrames(const std::vector<int16_t>& samples, std::optional<uint32_t> userId) {
    Audio().Feed(samples.data(), samples.size(), userId);
}

void WaitUntilAudioDelivered() {
    Audio().WaitUntilDelivered();
}

}  // namespace HLVSDK::detail
