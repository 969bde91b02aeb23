#pragma once
// Internal to the win32 stand-in: the packets by which one process asks another about its
// windows (cross-process FindWindowW, IsWindow, PostMessageW, SendMessage[Timeout]W,
// ShowWindow, SetForegroundWindow). One request and one reply per connection, each one
// datagram of a Unix sequenced-packet socket. Decoding checks every length against the
// packet and refuses anything malformed; it never reads past the packet. Stateless.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace win32::detail {

enum class WireOp : uint8_t { Find = 1, IsWindow, Post, Send, Show, Foreground };

// Copy-data travels by value; nothing else that points into the sender's memory can.
constexpr uint32_t kWireMaxCopyBytes = 64 * 1024;
constexpr size_t kWireMaxPacket = kWireMaxCopyBytes + 4096;

struct WireRequest {
    WireOp op = WireOp::Find;
    // Find: null pointers travel as "absent".
    std::optional<std::string> className;  // UTF-8
    std::optional<std::string> windowName;
    uint64_t window = 0;  // the window's handle value in the receiving process
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
    // WM_COPYDATA: the record's tag and its bytes (the lParam then points at them).
    bool hasCopyData = false;
    uint64_t copyTag = 0;
    std::string copyBytes;
    uint32_t flags = 0;
    int32_t command = 0;     // ShowWindow's command
    int64_t deadlineMs = 0;  // steady (CLOCK_MONOTONIC) milliseconds, shared by all processes
};

struct WireReply {
    bool ok = false;
    uint32_t error = 0;   // the last error on failure
    uint64_t result = 0;  // LRESULT, a handle value (Find), or BOOL
};

std::string EncodeRequest(const WireRequest& request);
std::optional<WireRequest> DecodeRequest(std::string_view packet);
std::string EncodeReply(const WireReply& reply);
std::optional<WireReply> DecodeReply(std::string_view packet);

}  // namespace win32::detail
