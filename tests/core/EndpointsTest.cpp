/*
 * Checks how service addresses are built from the host settings and when a logged-in user's own
 * domains replace them. The fixture writes a settings file into a scratch home, points
 * HALVO_SETTINGS at it and reloads, so the expected URLs follow from the four hosts given there.
 */
#include <gtest/gtest.h>


#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/Endpoints.h"
#include "core/LoginUserInfo.h"
#include "core/Settings.h"
#include "support/ScratchHome.h"

namespace {

class EndpointsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(root_ / "settings.ini") << "[Endpoints]\n"
                                                 "ApiHost = api.test:8443\n"
                                                 "WebHost = web.test\n"
                                                 "IpReportHost = ip.test\n"
                                                 "LogHost = log.test\n";
        // The variable has to be set before Reload for the new file to be picked up; TearDown
        // undoes both in the same order.
        setenv("HALVO_SETTINGS", (root_ / "settings.ini").c_str(), 1);
        settings::Reload();
    }
    void TearDown() override {
        unsetenv("HALVO_SETTINGS");
        settings::Reload();
    }
    testsupport::ScratchHome home_;
    // Refers into home_, so it has to be declared after it.
    const std::filesystem::path& root_ = home_.Root();
};

TEST_F(EndpointsTest, DefaultsComeFromTheHostSettings) {
    DefaultEndpoints endpoints = GetDefaultEndpoints();
    EXPECT_EQ(endpoints.CapiBaseUrl, L"https://api.test:8443/");
    EXPECT_EQ(endpoints.AppBaseUrl, L"https://web.test/");
    EXPECT_EQ(endpoints.ClientLogUploadUrl, L"https://api.test:8443/log/client/upload");
    // Unlike the other base URLs, this one has no trailing slash.
    EXPECT_EQ(endpoints.IpServerBaseUrl, L"https://ip.test");
    EXPECT_EQ(endpoints.LogServerBaseUrl, L"http://log.test/");
}

TEST_F(EndpointsTest, OnlyAVipUserMovesAWorkingPair) {
    WorkingEndpoints mainWindow;
    WorkingEndpoints loginWindow;
    EXPECT_EQ(mainWindow.CurrentCapiBaseUrl(), L"https://api.test:8443/");

    LoginUserInfo vip;
    vip.IsVip = true;
    vip.ApiDomain = L"https://own-api.test/";  // already ends in "/": the rule still appends one
    vip.H5Domain = L"https://own-web.test";
    mainWindow.SelectForUser(&vip);
    EXPECT_EQ(mainWindow.CurrentCapiBaseUrl(), L"https://own-api.test//");
    EXPECT_EQ(mainWindow.CurrentAppBaseUrl(), L"https://own-web.test/");
    // Each object holds its own pair, so the other window stays on the defaults.
    EXPECT_EQ(loginWindow.CurrentCapiBaseUrl(), L"https://api.test:8443/");

    // Keeps the custom domains and clears only IsVip, so the return to the defaults depends on
    // that flag alone.
    LoginUserInfo plain = vip;
    plain.IsVip = false;
    mainWindow.SelectForUser(&plain);
    EXPECT_EQ(mainWindow.CurrentCapiBaseUrl(), L"https://api.test:8443/");
    EXPECT_EQ(mainWindow.CurrentAppBaseUrl(), L"https://web.test/");
}

}  // namespace
