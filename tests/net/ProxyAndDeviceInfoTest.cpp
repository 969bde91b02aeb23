// The readers of the stored proxy row: the proxy record and the device information.

#include <gtest/gtest.h>
#include <json/json.h>

#include <string>

#include "core/SystemHelpers.h"
#include "core/Text.h"
#include "net/ClientServicesHome.h"
#include "net/ProxyAndDeviceInfo.h"

namespace {

const auto* const kHome = ::testing::AddGlobalTestEnvironment(new nettest::ClientServicesHome);

class ProxyAndDeviceInfoTest : public ::testing::Test {
protected:
    void SetUp() override { nettest::ClearStore(); }

    // The device information parsed, with its text kept to check the member order.
    static Json::Value DeviceInfo(std::string& text) {
        text = WideToUtf8(GetDeviceInfoJson());
        Json::Value info;
        EXPECT_TRUE(Json::Reader().parse(text, info)) << text;
        return info;
    }
};

TEST_F(ProxyAndDeviceInfoTest, WithoutAStoredRowThereIsNoProxyAndNetworkIsFalse) {
    ProxySettings proxy = GetProxySettings();
    EXPECT_FALSE(proxy.enabled);
    EXPECT_EQ(proxy.host + proxy.port + proxy.userName + proxy.password, L"");

    std::string text;
    Json::Value info = DeviceInfo(text);
    const std::string os = WideToUtf8(GetOsName());
    EXPECT_EQ(text, R"({"AppVersion":"3.13.2","Device":0,"Network":false,"OSVersion":")" + os +
                        R"(","UUID":")" + nettest::kMachineGuid + R"("})");
    EXPECT_TRUE(info["Network"].isBool());
    EXPECT_TRUE(info["Device"].isInt());
}

TEST_F(ProxyAndDeviceInfoTest, TheStoredRowGivesItsTextsAndItsEnableValue) {
    struct Case {
        int enable;
        bool enabled;
    } cases[] = {{0, false}, {1, true}, {2, true}};
    for (const Case& c : cases) {
        // "代理" in code page 936, as the store keeps narrow texts.
        ASSERT_TRUE(dbhelper::GetInstance().SaveHttpProxy(c.enable, "proxy.example", "8080x",
                                                          "\xB4\xFA\xC0\xED", "pass word"));
        ProxySettings proxy = GetProxySettings();
        EXPECT_EQ(proxy.enabled, c.enabled);
        EXPECT_EQ(proxy.host, L"proxy.example");
        EXPECT_EQ(proxy.port, L"8080x");
        EXPECT_EQ(proxy.userName, L"\u4EE3\u7406");
        EXPECT_EQ(proxy.password, L"pass word");

        std::string text;
        Json::Value info = DeviceInfo(text);
        EXPECT_TRUE(info["Network"].isInt()) << text;
        EXPECT_EQ(info["Network"].asInt(), c.enable);
        EXPECT_EQ(text.find("pass word"), std::string::npos);
    }
}

}  // namespace
