#pragma once
// A small HTTP proxy on 127.0.0.1 at an ephemeral port for the proxy tests: CONNECT tunnels
// (how HTTPS goes through a proxy) and absolute-form requests (plain HTTP), both only to
// 127.0.0.1 or localhost. With a user name it demands Basic credentials and answers 407 to a
// request without the right ones. Thread-safe; the destructor stops it.
//
//   testsupport::TestProxy proxy("alice", "s3cret");
//   ... client proxy = 127.0.0.1:proxy.Port() with those credentials ...
//   EXPECT_TRUE(proxy.Requests().at(0).admitted);

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "support/RecordedRequest.h"
#include "support/TcpListener.h"

namespace testsupport {

class TestProxy {
public:
    struct Record {
        RecordedRequest head;   // the request as the proxy saw it (body not read)
        bool admitted = false;  // credentials accepted (or none required) and the target allowed
    };

    // An empty `user` admits everyone.
    explicit TestProxy(std::string user = {}, std::string password = {});
    ~TestProxy();
    TestProxy(const TestProxy&) = delete;
    TestProxy& operator=(const TestProxy&) = delete;

    std::uint16_t Port() const { return listener_.Port(); }
    std::vector<Record> Requests() const;
    void Stop();

private:
    void Serve(Poco::Net::StreamSocket& client);
    bool Authorized(const RecordedRequest& head) const;
    void Remember(const RecordedRequest& head, bool admitted);

    const std::string user_;
    const std::string password_;
    mutable std::mutex mutex_;
    std::vector<Record> records_;
    TcpListener listener_;
};

}  // namespace testsupport
