// The readers of the stored proxy row: the proxy record and the device information.

#include <gtest/gtest.h>
#include <json/json.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/SystemHelpers.h"
#include "core/Text.h"
#include "net/ClientServicesHome.h"
#include "net/ProxyAndDeviceInfo.h"

namespace {

// Checks the two readers of the stored proxy row: GetProxySettings, which returns it as wide texts
// and a flag, and GetDeviceInfoJson, which reports only its enable value, as Network. Rows are
// written through the process's dbhelper, which keeps the row in memory, so a reader sees a change
// once that same object saves or deletes. The tests go from no row, through single rows and a
// second connection, to readers running alongside saves.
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
    // The four texts joined are empty only if each of them is.
    EXPECT_EQ(proxy.host + proxy.port + proxy.userName + proxy.password, L"");

    std::string text;
    Json::Value info = DeviceInfo(text);
    const std::string os = WideToUtf8(GetOsName());
    // Comparing the whole text pins the member order and the spacing, which the parsed value would
    // not show.
    EXPECT_EQ(text, R"({"AppVersion":"3.13.2","Device":0,"Network":false,"OSVersion":")" + os +
                        R"(","UUID":")" + nettest::kMachineGuid + R"("})");
    EXPECT_TRUE(info["Network"].isBool());
    EXPECT_TRUE(info["Device"].isInt());
}

TEST_F(ProxyAndDeviceInfoTest, TheStoredRowGivesItsTextsAndItsEnableValue) {
    // The two readers treat the number differently: for 2 the proxy record says enabled is true,
    // while Network carries the 2 itself.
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
        // The port is handled as text, so even a value that is no number comes back unchanged.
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

TEST_F(ProxyAndDeviceInfoTest, TheRowIsKeptInMemoryUntilTheStoreSavesOrDeletesIt) {
    dbhelper& store = dbhelper::GetInstance();
    ASSERT_TRUE(store.SaveHttpProxy(1, "first.example", "3128", "alice", "first-pass"));
    // This read comes before the other connection writes, so the first row is already in memory by
    // then.
    EXPECT_EQ(GetProxySettings().host, L"first.example");

    // Another connection to the same file changes the row behind the process's store: the
    // kept row stands, so requests do not read the database.
    {
        // A separate object with its own connection: its save reaches the file but not the row
        // kept by the process's store.
        dbhelper other;
        ASSERT_TRUE(other.initDB());
        ASSERT_TRUE(other.SaveHttpProxy(0, "behind.example", "1", "mallory", "behind-pass"));
        other.CloseDB();
    }
    ProxySettings kept = GetProxySettings();
    EXPECT_TRUE(kept.enabled);
    EXPECT_EQ(kept.host, L"first.example");
    EXPECT_EQ(kept.password, L"first-pass");

    ASSERT_TRUE(store.SaveHttpProxy(0, "second.example", "8080", "bob", "second-pass"));
    ProxySettings saved = GetProxySettings();
    EXPECT_FALSE(saved.enabled);
    EXPECT_EQ(saved.host + L" " + saved.port + L" " + saved.userName + L" " + saved.password,
              L"second.example 8080 bob second-pass");
    std::string text;
    // JsonCpp's comparison includes the type, so integer 0 here and false below are different
    // answers: a stored row that is disabled, and no row at all.
    EXPECT_EQ(DeviceInfo(text)["Network"], Json::Value(0)) << text;

    ASSERT_TRUE(store.DeleteHttpProxy());
    EXPECT_FALSE(GetProxySettings().enabled);
    EXPECT_EQ(GetProxySettings().host, L"");
    EXPECT_EQ(DeviceInfo(text)["Network"], Json::Value(false)) << text;
}

TEST_F(ProxyAndDeviceInfoTest, ReadersOnManyThreadsSeeWholeRowsAndTheLastSave) {
    dbhelper& store = dbhelper::GetInstance();
    // Saved before a thread starts, so even the earliest read finds a row in the expected pattern.
    ASSERT_TRUE(store.SaveHttpProxy(1, "host-0", "0", "user-0", "pass-0"));
    std::atomic<bool> saving{true};
    std::atomic<int> torn{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 6; ++i)
        readers.emplace_back([&] {
            // The body runs before the flag is tested, so a thread that starts after the last save
            // still checks one row.
            do {
                ProxySettings proxy = GetProxySettings();
                // Each field carries the number of its save: they belong to one row.
                const std::wstring n = proxy.host.substr(proxy.host.find(L'-') + 1);
                // For "host-37" n is "37", so the port must be "37", the user "user-37" and the
                // password "pass-37"; anything else mixes two saves.
                if (proxy.port != n || proxy.userName != L"user-" + n || proxy.password != L"pass-" + n)
                    ++torn;
            } while (saving.load());
        });
    for (int n = 1; n <= 50; ++n) {
        const std::string tag = std::to_string(n);
        ASSERT_TRUE(store.SaveHttpProxy(1, "host-" + tag, tag, "user-" + tag, "pass-" + tag));
    }
    // The readers loop until this is cleared, so it has to come before the joins, which would
    // otherwise never return.
    saving = false;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(GetProxySettings().host, L"host-50");
}

}  // namespace
