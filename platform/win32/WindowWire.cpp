/*
 * Turns requests and replies into flat byte strings and back, field by field in a fixed order. The
 * encoders append through Writer and the decoders consume through Reader in that same order, and
 * nothing in a packet names its fields, so a field added, moved or resized on one side must change
 * on the other. Numbers are copied in the host's byte order. Each packet opens with a magic number
 * that tells a request from a reply.
 */
#include "win32/detail/WindowWire.h"

#include <cstring>

namespace win32::detail {

namespace {

constexpr uint32_t kRequestMagic = 0x574C4831;  // "1HLW"
constexpr uint32_t kReplyMagic = 0x524C4831;    // "1HLR"
constexpr uint32_t kMaxNameBytes = 1024;

class Writer {
public:
    template <typename T>
    void Put(T value) {
        // T is deduced from the argument, so a field's declared type sets its width in the packet:
        // narrowing an int64_t field to int32_t moves everything after it four bytes forward.
        char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        out_.append(bytes, sizeof(T));
    }
    // An absent text is the single byte 0, while an empty one is the byte 1 and a zero length, so
    // the two stay distinct. "ab" takes 1 + 4 + 2 = 7 bytes.
    void PutText(const std::optional<std::string>& text) {
        Put<uint8_t>(text ? 1 : 0);
        if (text)
            PutBytes(*text);
    }
    void PutBytes(const std::string& bytes) {
        Put<uint32_t>(static_cast<uint32_t>(bytes.size()));
        out_ += bytes;
    }
    std::string Take() { return std::move(out_); }

private:
    std::string out_;
};

class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}

    template <typename T>
    bool Get(T& value) {
        // pos_ never passes the end, so this subtraction cannot wrap around.
        if (in_.size() - pos_ < sizeof(T))
            return false;
        std::memcpy(&value, in_.data() + pos_, sizeof(T));
        pos_ += sizeof(T);
        return true;
    }
    bool GetBytes(std::string& bytes, uint32_t limit) {
        uint32_t length = 0;
        // The length is tested against the limit and the bytes left before anything is copied. A
        // refusal can leave pos_ just after the length, so callers give up the whole packet.
        if (!Get(length) || length > limit || in_.size() - pos_ < length)
            return false;
        bytes.assign(in_.data() + pos_, length);
        pos_ += length;
        return true;
    }
    bool GetText(std::optional<std::string>& text) {
        uint8_t present = 0;
        if (!Get(present) || present > 1)
            return false;
        if (!present) {
            text.reset();
            return true;
        }
        std::string bytes;
        if (!GetBytes(bytes, kMaxNameBytes))
            return false;
        text = std::move(bytes);
        return true;
    }
    bool AtEnd() const { return pos_ == in_.size(); }

private:
    std::string_view in_;
    size_t pos_ = 0;
};

}  // namespace

std::string EncodeRequest(const WireRequest& request) {
    Writer out;
    out.Put(kRequestMagic);
    out.Put(static_cast<uint8_t>(request.op));
    out.PutText(request.className);
    out.PutText(request.windowName);
    out.Put(request.window);
    out.Put(request.message);
    out.Put(request.wParam);
    out.Put(request.lParam);
    out.Put<uint8_t>(request.hasCopyData ? 1 : 0);
    if (request.hasCopyData) {
        out.Put(request.copyTag);
        out.PutBytes(request.copyBytes);
    }
    out.Put(request.flags);
    out.Put(request.command);
    out.Put(request.deadlineMs);
    return out.Take();
}

std::optional<WireRequest> DecodeRequest(std::string_view packet) {
    // The largest request the limits below accept still fits: 62 bytes of fixed-size fields, two
    // names of 5 + 1024 bytes and 65536 copied bytes make 67656 of 69632.
    if (packet.size() > kWireMaxPacket)
        return std::nullopt;
    Reader in(packet);
    WireRequest request;
    uint32_t magic = 0;
    uint8_t op = 0;
    uint8_t hasCopyData = 0;
    // The range is tested on the raw byte, before the cast; an operation added after Foreground
    // needs this upper bound moved.
    if (!in.Get(magic) || magic != kRequestMagic || !in.Get(op) || op < static_cast<uint8_t>(WireOp::Find) ||
        op > static_cast<uint8_t>(WireOp::Foreground))
        return std::nullopt;
    request.op = static_cast<WireOp>(op);
    if (!in.GetText(request.className) || !in.GetText(request.windowName) || !in.Get(request.window) ||
        !in.Get(request.message) || !in.Get(request.wParam) || !in.Get(request.lParam) ||
        !in.Get(hasCopyData) || hasCopyData > 1)
        return std::nullopt;
    request.hasCopyData = hasCopyData == 1;
    if (request.hasCopyData &&
        (!in.Get(request.copyTag) || !in.GetBytes(request.copyBytes, kWireMaxCopyBytes)))
        return std::nullopt;
    if (!in.Get(request.flags) || !in.Get(request.command) || !in.Get(request.deadlineMs) || !in.AtEnd())
        return std::nullopt;
    return request;
}

std::string EncodeReply(const WireReply& reply) {
    Writer out;
    out.Put(kReplyMagic);
    out.Put<uint8_t>(reply.ok ? 1 : 0);
    out.Put(reply.error);
    out.Put(reply.result);
    return out.Take();
}

std::optional<WireReply> DecodeReply(std::string_view packet) {
    Reader in(packet);
    WireReply reply;
    uint32_t magic = 0;
    uint8_t ok = 0;
    // A valid reply is exactly 4 + 1 + 4 + 8 = 17 bytes; AtEnd refuses a longer one.
    if (!in.Get(magic) || magic != kReplyMagic || !in.Get(ok) || ok > 1 || !in.Get(reply.error) ||
        !in.Get(reply.result) || !in.AtEnd())
        return std::nullopt;
    reply.ok = ok == 1;
    return reply;
}

}  // namespace win32::detail
