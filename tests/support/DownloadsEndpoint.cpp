/*
 * Serves made-up files as raw routes: each handler writes a head, then cuts the body out of one
 * repeating byte pattern, stopping at a gate or a cut point where the file asks for it. Handlers
 * and test share a state of per-path counters, through which the test waits for requests and
 * bytes. ByteAt and HoldsPattern compute from the same pattern, so a received file can be checked
 * by offset alone.
 */
#include "support/DownloadsEndpoint.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <vector>

#include "support/HttpWire.h"
#include "support/PathCounters.h"

namespace testsupport {
namespace {

// The pattern repeats after a prime number of bytes, so no send size lines up with it.
constexpr size_t kPeriod = 65521;

// Holds the period twice in a row, so a slice of up to one period is contiguous wherever it
// starts. A slice of 32768 bytes from 65520 ends at 98288, well inside the 131042 bytes.
const std::array<char, 2 * kPeriod>& Pattern() {
    static const std::array<char, 2 * kPeriod> pattern = [] {
        std::array<char, 2 * kPeriod> bytes{};
        // The xorshift steps need a nonzero start, as zero would stay zero; a fixed one gives the
        // same bytes in every run.
        uint32_t state = 2463534242u;
        for (size_t i = 0; i < kPeriod; ++i) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            bytes[i] = bytes[i + kPeriod] = static_cast<char>(state & 0xff);
        }
        return bytes;
    }();
    return pattern;
}

// `count` bytes of the pattern from `offset`, at most one period.
std::string_view PatternSlice(uint64_t offset, size_t count) {
    return std::string_view(Pattern().data() + offset % kPeriod, std::min(count, kPeriod));
}

}  // namespace

// The mutex guards only the list of gates.
struct DownloadsEndpoint::State {
    PathCounters hits;
    PathCounters sent;
    std::mutex mutex;
    std::vector<std::shared_ptr<Gate>> gates;
};

DownloadsEndpoint::DownloadsEndpoint(TestService& service)
    : service_(service), state_(std::make_shared<State>()) {}

// Opens the gates so that a handler still waiting at one can finish instead of blocking its
// thread.
DownloadsEndpoint::~DownloadsEndpoint() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    for (const auto& gate : state_->gates)
        gate->Release();
}

void DownloadsEndpoint::Add(const std::string& path, File file) {
    // The gate is remembered for the destructor, which has no other way to reach it.
    if (file.gate) {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->gates.push_back(file.gate);
    }
    std::weak_ptr<State> weak = state_;
    service_.OnRaw("GET", path, [weak, file](const RecordedRequest& request, RawExchange& exchange) {
        std::shared_ptr<State> state = weak.lock();
        if (!state) {
            exchange.Send(wire::FormatHead(503, wire::ReasonPhrase(503), {{"Content-Length", "0"}}));
            return;
        }
        // Counted before the head goes out, so a test may see the hit before the client has
        // received a byte.
        state->hits.Add(request.path);
        std::vector<std::pair<std::string, std::string>> headers{{"Content-Type", file.contentType}};
        if (!file.contentDisposition.empty())
            headers.emplace_back("Content-Disposition", file.contentDisposition);
        // Framing::Close gets neither header, so the client has to take the end of the connection
        // as the end of the body.
        if (file.framing == Framing::Length)
            headers.emplace_back("Content-Length", std::to_string(file.size));
        if (file.framing == Framing::Chunked)
            headers.emplace_back("Transfer-Encoding", "chunked");
        headers.emplace_back("Connection", "close");
        exchange.Send(wire::FormatHead(200, wire::ReasonPhrase(200), headers));

        constexpr size_t kPiece = 32u << 10;
        uint64_t offset = 0;
        // With size 1000 and cutAt 300 the head still announces 1000 bytes, but only 300 follow.
        // The default cutAt leaves the size in force.
        const uint64_t end = std::min(file.size, file.cutAt);
        while (offset < end) {
            // The test is for equality, which works because the limit below makes a piece end
            // exactly at pauseAt. With pauseAt 40000 the pieces are 32768 and 7232 bytes, then
            // comes the wait. A pauseAt of 0 waits right after the head.
            if (offset == file.pauseAt && file.gate) {
                file.gate->Wait();
                if (!weak.lock())
                    return;
            }
            uint64_t limit = end;
            if (file.pauseAt > offset && file.pauseAt < limit)
                limit = file.pauseAt;
            // A piece is shorter than the pattern's period, so PatternSlice returns the full count
            // asked for.
            const std::string_view piece =
                PatternSlice(offset, static_cast<size_t>(std::min<uint64_t>(limit - offset, kPiece)));
            if (file.framing == Framing::Chunked) {
                char size[24];
                // Chunk sizes are hexadecimal: a full piece of 32768 bytes is announced as 8000.
                std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
                exchange.Send(size);
                exchange.Send(piece);
                exchange.Send("\r\n");
            } else {
                exchange.Send(piece);
            }
            offset += piece.size();
            // Added after the send, and without the chunk framing, so the counter holds body bytes
            // already handed over.
            state->sent.Add(request.path, piece.size());
        }
        if (offset == file.pauseAt && file.gate)
            file.gate->Wait();  // paused at the very end: the body is whole but not yet closed
        // The closing chunk is left out of a cut body, which lets the client tell that it is
        // incomplete. A cutAt equal to the size counts as whole.
        if (file.framing == Framing::Chunked && file.cutAt >= file.size)
            exchange.Send("0\r\n\r\n");
    });
}

void DownloadsEndpoint::Redirect(const std::string& path, const std::string& location, int status) {
    std::weak_ptr<State> weak = state_;
    service_.On("GET", path, [weak, location, status](const RecordedRequest& request) {
        // Without the state only the count is lost; the redirect is still answered.
        if (std::shared_ptr<State> state = weak.lock())
            state->hits.Add(request.path);
        Reply reply = Reply::Status(status);
        reply.headers.emplace_back("Location", location);
        return reply;
    });
}

std::string DownloadsEndpoint::Url(const std::string& path) const {
    return service_.Url(path);
}

std::wstring DownloadsEndpoint::WideUrl(const std::string& path) const {
    return service_.WideUrl(path);
}

std::size_t DownloadsEndpoint::Hits(const std::string& path) const {
    return static_cast<std::size_t>(state_->hits.Get(path));
}

bool DownloadsEndpoint::WaitForHits(const std::string& path, std::size_t count,
                                    std::chrono::milliseconds timeout) const {
    return state_->hits.WaitFor(path, count, timeout);
}

uint64_t DownloadsEndpoint::BytesSent(const std::string& path) const {
    return state_->sent.Get(path);
}

bool DownloadsEndpoint::WaitForBytesSent(const std::string& path, uint64_t count,
                                         std::chrono::milliseconds timeout) const {
    return state_->sent.WaitFor(path, count, timeout);
}

char DownloadsEndpoint::ByteAt(uint64_t offset) {
    return Pattern()[offset % kPeriod];
}

// Reads the file block by block and compares each with the pattern at its offset. It gives up at
// the first byte past the size, and a short file fails the final comparison.
bool DownloadsEndpoint::HoldsPattern(const std::string& localPath, uint64_t size) {
    std::ifstream in(localPath, std::ios::binary);
    if (!in)
        return false;
    std::vector<char> buffer(1u << 16);
    uint64_t offset = 0;
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const size_t got = static_cast<size_t>(in.gcount());
        if (offset + got > size)
            return false;
        // The buffer is a little longer than the period, so a full block of 65536 bytes is
        // compared as 65521 and then 15.
        for (size_t i = 0; i < got; i += kPeriod) {
            const size_t span = std::min(got - i, kPeriod);
            if (PatternSlice(offset + i, span) != std::string_view(buffer.data() + i, span))
                return false;
        }
        offset += got;
    }
    return offset == size;
}

}  // namespace testsupport
