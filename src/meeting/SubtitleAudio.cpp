/*
 * Halves the sample rate of pushed PCM and keeps the result in a fixed byte ring until it is taken
 * frame by frame. Push converts and passes the bytes to Append, which writes behind the queued
 * ones; TakeFrame removes them from the front. Push holds the resampler lock while Append takes
 * the queue lock, so code holding the queue lock must never ask for the other.
 */
#include "meeting/SubtitleAudio.h"

#include <speex/speex_resampler.h>

#include <algorithm>
#include <cstring>

#include "core/Log.h"

// Append drops size_ + count - capacity bytes; an odd capacity would make the queue start in the
// middle of a sample.
static_assert(SubtitleAudioQueue::kMaxQueuedBytes % 2 == 0, "the queue keeps whole samples");

SubtitleAudioQueue::SubtitleAudioQueue() : ring_(kMaxQueuedBytes) {}

SubtitleAudioQueue::~SubtitleAudioQueue() {
    if (resampler_)
        speex_resampler_destroy(resampler_);
}

bool SubtitleAudioQueue::InitResampler() {
    std::lock_guard<std::mutex> lock(resamplerMutex_);
    if (resampler_)
        return true;
    int error = RESAMPLER_ERR_SUCCESS;
    resampler_ = speex_resampler_init(1, kInputRate, kOutputRate, kQuality, &error);
    if (!resampler_ || error != RESAMPLER_ERR_SUCCESS) {
        LOGE << "the audio resampler could not be created: " << speex_resampler_strerror(error);
        if (resampler_)
            speex_resampler_destroy(resampler_);
        // Null again after a failure, so HasResampler stays false and a later call tries anew.
        resampler_ = nullptr;
        return false;
    }
    return true;
}

bool SubtitleAudioQueue::HasResampler() const {
    std::lock_guard<std::mutex> lock(resamplerMutex_);
    return resampler_ != nullptr;
}

// The host is little-endian, like the audio: a sample is its two bytes as they lie.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "samples are copied byte for byte");

void SubtitleAudioQueue::BytesToSamples(const char* bytes, size_t length, std::vector<int16_t>& samples) {
    samples.resize(length / 2);
    std::memcpy(samples.data(), bytes, samples.size() * sizeof(int16_t));
}

void SubtitleAudioQueue::SamplesToBytes(const int16_t* samples, size_t count, std::string& bytes) {
    bytes.resize(2 * count);
    std::memcpy(bytes.data(), samples, bytes.size());
}

void SubtitleAudioQueue::Push(const char* bytes, size_t length) {
    // Held until Append is done, so concurrent pushes queue their audio in the order it passed the
    // filter.
    std::lock_guard<std::mutex> lock(resamplerMutex_);
    if (!resampler_ || length < 2)
        return;
    BytesToSamples(bytes, length, input_);
    // Ample room at 2:1: 640 samples in give about 320 out. The call overwrites outputCount with
    // the number written, and only those are queued.
    output_.resize(input_.size());
    spx_uint32_t inputCount = static_cast<spx_uint32_t>(input_.size());
    spx_uint32_t outputCount = static_cast<spx_uint32_t>(output_.size());
    int result = speex_resampler_process_interleaved_int(resampler_, input_.data(), &inputCount,
                                                         output_.data(), &outputCount);
    if (result != RESAMPLER_ERR_SUCCESS)
        return;
    SamplesToBytes(output_.data(), outputCount, converted_);
    Append(converted_);
}

void SubtitleAudioQueue::Append(const std::string& bytes) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    const size_t capacity = ring_.size();
    size_t count = bytes.size();
    const char* from = bytes.data();
    if (count >= capacity) {  // only the newest audio fits
        from += count - capacity;
        count = capacity;
        head_ = 0;
        size_ = 0;
    }
    if (size_ + count > capacity) {  // drop the oldest to make room
        size_t drop = size_ + count - capacity;
        // With 159000 of 160000 bytes queued, 1280 new ones push out the oldest 280.
        head_ = (head_ + drop) % capacity;
        size_ -= drop;
    }
    size_t tail = (head_ + size_) % capacity;
    // A block that reaches the ring's end is split: at tail 159360, 640 of 1280 bytes go there and
    // 640 to the start. Without a wrap the second copy has length zero.
    size_t first = std::min(count, capacity - tail);
    std::memcpy(ring_.data() + tail, from, first);
    std::memcpy(ring_.data(), from + first, count - first);
    size_ += count;
}

bool SubtitleAudioQueue::TakeFrame(std::string& frame) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    if (size_ < kFrameBytes)
        return false;
    const size_t capacity = ring_.size();
    frame.resize(kFrameBytes);
    size_t first = std::min(kFrameBytes, capacity - head_);
    std::memcpy(frame.data(), ring_.data() + head_, first);
    std::memcpy(frame.data() + first, ring_.data(), kFrameBytes - first);
    head_ = (head_ + kFrameBytes) % capacity;
    size_ -= kFrameBytes;
    return true;
}

void SubtitleAudioQueue::Clear() {
    std::lock_guard<std::mutex> lock(queueMutex_);
    // Only the queue is emptied; the resampler keeps its filter state.
    head_ = 0;
    size_ = 0;
}

size_t SubtitleAudioQueue::Size() const {
    std::lock_guard<std::mutex> lock(queueMutex_);
    return size_;
}
