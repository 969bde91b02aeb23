// The request layer's cap on reply bodies against the test service: a body up to the cap is
// read, a longer one fails the request with 500 and the network text, whether its length was
// announced, chunked or a lie, and the cap is a setting.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "HttpTestSupport.h"
#include "core/Settings.h"
#include "support/TestService.h"

namespace nettest {
namespace {

using testsupport::Reply;
using testsupport::TestService;

// A JSON object reply of exactly `size` bytes.
std::string JsonOfSize(std::size_t size) {
    const std::string frame = R"({"Code":0,"Pad":""})";
    return R"({"Code":0,"Pad":")" + std::string(size - frame.size(), 'x') + R"("})";
}

std::string Chunked(const std::string& body, std::size_t chunk) {
    std::string framed;
    for (std::size_t at = 0; at < body.size(); at += chunk) {
        const std::string piece = body.substr(at, chunk);
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        framed += size + piece + "\r\n";
    }
    return framed + "0\r\n\r\n";
}

class ReplyBodyCapTest : public RequestLayerTest {
protected:
    void TearDown() override {
        RequestLayerTest::TearDown();
        unsetenv("HALVO_SETTINGS");
        settings::Reload();
    }
    void SetCap(const std::string& bytes) {
        const std::string file = home_.Path() + "/settings.ini";
        std::ofstream(file) << "[Http]\nMaxReplyBytes = " << bytes << "\n";
        setenv("HALVO_SETTINGS", file.c_str(), 1);
        settings::Reload();
    }
    int StatusOf(TestService& service, Reply reply) {
        service.On("POST", "/big", std::move(reply));
        auto calls = PostAndWait(service.WideBaseUrl(), L"big", L"", Json::Value());
        EXPECT_EQ(calls.size(), 1u);
        if (calls.size() != 1)
            return -1;
        if (calls[0].status == 500) {
            EXPECT_EQ(calls[0].message, kNetworkText);
            EXPECT_TRUE(calls[0].reply.isNull());
        }
        return calls[0].status;
    }
};

TEST_F(ReplyBodyCapTest, ABodyLongerThanTheSettingFailsHoweverItArrives) {
    SetCap("1024");
    TestService service(TestService::Https);
    EXPECT_EQ(StatusOf(service, Reply::Json(JsonOfSize(1024))), 200);
    EXPECT_EQ(StatusOf(service, Reply::Json(JsonOfSize(1025))), 500);

    Reply chunked = Reply::Json(Chunked(JsonOfSize(4000), 300));
    chunked.headers.emplace_back("Transfer-Encoding", "chunked");
    EXPECT_EQ(StatusOf(service, chunked), 500) << "no length announced";
    Reply smallChunked = Reply::Json(Chunked(JsonOfSize(1000), 300));
    smallChunked.headers.emplace_back("Transfer-Encoding", "chunked");
    EXPECT_EQ(StatusOf(service, smallChunked), 200);

    EXPECT_EQ(StatusOf(service, Reply::Text(std::string(5000, 'e'), 404)), 500) << "whatever the status";

    // A length beyond the cap is refused before a byte of it is read: the request does not
    // wait for a body that will never come.
    Reply lie = Reply::Json(R"({"Code":0})");
    lie.headers.emplace_back("Content-Length", "1000000000");
    net::SetRequestTimeout(std::chrono::seconds(30));
    EXPECT_EQ(StatusOf(service, lie), 500);
    EXPECT_TRUE(Request(service.WideBaseUrl(), L"big", L"", Json::Value(), 0).isNull());
}

TEST_F(ReplyBodyCapTest, TheDefaultCapIsSixteenMebibytes) {
    TestService service;
    EXPECT_EQ(StatusOf(service, Reply::Json(JsonOfSize(16u << 20))), 200);
    EXPECT_EQ(StatusOf(service, Reply::Json(JsonOfSize((16u << 20) + 1))), 500);
    // A setting that is no positive number leaves the default in place.
    for (const char* unusable : {"0", "-5", "lots"}) {
        SetCap(unusable);
        EXPECT_EQ(StatusOf(service, Reply::Json(JsonOfSize(2000))), 200) << unusable;
        EXPECT_EQ(StatusOf(service, Reply::Json(JsonOfSize((16u << 20) + 1))), 500) << unusable;
    }
}

}  // namespace
}  // namespace nettest
