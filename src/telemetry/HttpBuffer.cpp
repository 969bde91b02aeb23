#include "telemetry/HttpBuffer.h"

#include <cstdlib>

namespace HL {

CHttpBuffer::~CHttpBuffer() {
    std::free(data_);
}

bool CHttpToDataLength::Init() {
    if (size_ > kMaxReplyBytes)
        return false;
    // One byte at least, so that an empty body still has a data pointer to hand over.
    data_ = static_cast<char*>(std::malloc(size_ ? size_ : 1));
    return data_ != nullptr;
}

bool CHttpToDataLength::GetWindow(char** window, uint32_t* length) {
    if (received_ >= size_)
        return false;
    *window = data_ + received_;
    *length = size_ - received_;
    return true;
}

bool CHttpToDataChunk::Init() {
    data_ = static_cast<char*>(std::malloc(size_));
    return data_ != nullptr;
}

bool CHttpToDataChunk::GetWindow(char** window, uint32_t* length) {
    if (received_ >= size_) {
        // One byte beyond the limit is room enough to see that a body is too large.
        if (size_ > kMaxReplyBytes)
            return false;
        uint32_t grown = size_ * 2 > kMaxReplyBytes ? static_cast<uint32_t>(kMaxReplyBytes + 1) : size_ * 2;
        auto* moved = static_cast<char*>(std::realloc(data_, grown));
        if (!moved)
            return false;
        data_ = moved;
        size_ = grown;
    }
    *window = data_ + received_;
    *length = size_ - received_;
    return true;
}

}  // namespace HL
