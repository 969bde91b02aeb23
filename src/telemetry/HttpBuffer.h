#pragma once
// The response body of one request. CHttpToDataLength holds a body of known length in one
// exact block; CHttpToDataChunk, for a body without Content-Length, starts at 1024 bytes and
// doubles. Bodies larger than kMaxReplyBytes are refused. Used by one thread at a time
// (under its request's lock).

#include <cstddef>
#include <cstdint>

namespace HL {

constexpr size_t kMaxReplyBytes = 1024 * 1024;

class CHttpBuffer {
public:
    virtual ~CHttpBuffer();
    virtual bool Init() = 0;
    // The free space for the next read; false when there is none (and none can be made).
    virtual bool GetWindow(char** window, uint32_t* length) = 0;
    virtual bool IsComplete() const { return done_; }

    void Received(uint32_t count) { received_ += count; }
    void SetDone() { done_ = true; }
    const char* data() const { return data_; }
    uint32_t received() const { return received_; }

    CHttpBuffer(const CHttpBuffer&) = delete;
    CHttpBuffer& operator=(const CHttpBuffer&) = delete;

protected:
    explicit CHttpBuffer(uint32_t size) : size_(size) {}

    char* data_ = nullptr;
    uint32_t received_ = 0;
    bool done_ = false;
    uint32_t size_;  // the body length, or the capacity (chunk buffer)
};

class CHttpToDataLength : public CHttpBuffer {
public:
    explicit CHttpToDataLength(uint32_t length) : CHttpBuffer(length) {}
    bool Init() override;
    bool GetWindow(char** window, uint32_t* length) override;
    bool IsComplete() const override { return received_ == size_; }
};

class CHttpToDataChunk : public CHttpBuffer {
public:
    CHttpToDataChunk() : CHttpBuffer(1024) {}
    bool Init() override;
    bool GetWindow(char** window, uint32_t* length) override;
};

}  // namespace HL
