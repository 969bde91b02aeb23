#pragma once
// Files to download, as a module of the test service. A file's body is a fixed byte pattern
// made as it is sent (so a 200 MB file costs no memory, and a test checks a written file
// against the pattern without keeping a copy), served with its length announced, chunked, or
// ended by closing the connection. A file can stop after some bytes until the test opens its
// gate (a slow file that the test paces), or end the connection there (cut off mid-way).
// Failures and redirects are plain routes of the service. Thread-safe; the routes keep only a
// weak reference to the endpoint's state, and the endpoint opens every gate when it goes.
//
//   testsupport::DownloadsEndpoint files(service);
//   DownloadsEndpoint::File slow;
//   slow.size = 1 << 20;
//   slow.pauseAt = slow.size / 2;
//   slow.gate = std::make_shared<testsupport::Gate>();
//   files.Add("/rec/slow.mp4", slow);
//   ... the client downloads files.Url("/rec/slow.mp4"); the test sees half, then
//   slow.gate->Release();
//   EXPECT_TRUE(DownloadsEndpoint::HoldsPattern(localPath, slow.size));

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "support/TestService.h"

namespace testsupport {

class DownloadsEndpoint {
public:
    enum class Framing { Length, Chunked, Close };
    static constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();

    struct File {
        uint64_t size = 0;
        Framing framing = Framing::Length;
        uint64_t pauseAt = kNever;  // bytes sent before the body waits for `gate`
        std::shared_ptr<Gate> gate;
        uint64_t cutAt = kNever;  // bytes sent before the connection ends (the head said more)
        std::string contentType = "application/octet-stream";
        std::string contentDisposition;  // sent when not empty
    };

    explicit DownloadsEndpoint(TestService& service);
    ~DownloadsEndpoint();
    DownloadsEndpoint(const DownloadsEndpoint&) = delete;
    DownloadsEndpoint& operator=(const DownloadsEndpoint&) = delete;

    // Serves the file at `path` (GET; the query is not part of the match).
    void Add(const std::string& path, File file);
    // Answers `path` with a redirect to `location` (absolute, or relative to the path).
    void Redirect(const std::string& path, const std::string& location, int status = 302);

    std::string Url(const std::string& path) const;
    std::wstring WideUrl(const std::string& path) const;

    // How many times `path` was asked for; waits until at least `count` came.
    std::size_t Hits(const std::string& path) const;
    bool WaitForHits(const std::string& path, std::size_t count,
                     std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    // The bytes of `path` that went out so far; waits until at least `count` did.
    uint64_t BytesSent(const std::string& path) const;
    bool WaitForBytesSent(const std::string& path, uint64_t count,
                          std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

    // The byte at `offset` of every body.
    static char ByteAt(uint64_t offset);
    // True when the file at `localPath` holds exactly the first `size` bytes of the pattern.
    static bool HoldsPattern(const std::string& localPath, uint64_t size);

private:
    struct State;

    TestService& service_;
    std::shared_ptr<State> state_;
};

}  // namespace testsupport
