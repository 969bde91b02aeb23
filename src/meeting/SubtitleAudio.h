#pragma once
// The meeting audio on its way to the speech service: the engine's 16-bit little-endian mono
// PCM, taken as 32000 samples a second, is resampled to 16000 and queued as little-endian
// bytes until the sender takes it in frames of 1280 bytes (40 ms). The queue keeps at most
// five seconds; when the sender falls behind, the oldest audio goes first.
//
// Thread-safe: the engine's audio thread pushes, the subtitle sender takes, any thread clears.
// The resampler is made once and kept, so its filter runs on across connections.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct SpeexResamplerState_;

class SubtitleAudioQueue {
public:
    static constexpr int kInputRate = 32000;
    static constexpr int kOutputRate = 16000;
    static constexpr int kQuality = 3;
    static constexpr size_t kFrameBytes = 1280;
    static constexpr size_t kMaxQueuedBytes = kOutputRate * sizeof(int16_t) * 5;

    SubtitleAudioQueue();
    ~SubtitleAudioQueue();
    SubtitleAudioQueue(const SubtitleAudioQueue&) = delete;
    SubtitleAudioQueue& operator=(const SubtitleAudioQueue&) = delete;

    // Creates the resampler (one channel, 32000 to 16000 Hz, quality 3) unless it exists;
    // false, with a log line, when speexdsp refuses.
    bool InitResampler();
    bool HasResampler() const;

    // Resamples `length` bytes (length / 2 samples; an odd last byte is ignored) and appends
    // the result. Nothing happens without a resampler.
    void Push(const char* bytes, size_t length);
    // Moves the oldest kFrameBytes into `frame`; false, leaving the queue alone, when it
    // holds fewer.
    bool TakeFrame(std::string& frame);
    void Clear();
    size_t Size() const;

    // length / 2 signed 16-bit little-endian samples of `bytes`, and back.
    static void BytesToSamples(const char* bytes, size_t length, std::vector<int16_t>& samples);
    static void SamplesToBytes(const int16_t* samples, size_t count, std::string& bytes);

private:
    void Append(const std::string& bytes);

    mutable std::mutex resamplerMutex_;  // the resampler and its scratch buffers
    SpeexResamplerState_* resampler_ = nullptr;
    std::vector<int16_t> input_;
    std::vector<int16_t> output_;
    std::string converted_;

    mutable std::mutex queueMutex_;
    std::vector<char> ring_;  // kMaxQueuedBytes; the queue is `size_` bytes from `head_` on
    size_t head_ = 0;
    size_t size_ = 0;
};
