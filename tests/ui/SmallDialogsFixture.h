#pragma once
// What the tests of the ring window, the check-in prompt, the settings menu, the pre-meeting
// settings, the update progress and the network tool share: a stand-in for the main window
// that keeps the client messages it receives, settings that point the client's hosts at the
// tests' own servers, and a copy of a shipped layout with one control taken out.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/Settings.h"
#include "core/WindowMessages.h"
#include "platform/duilib/SkinFixture.h"
#include "support/ScratchHome.h"
#include "support/TestCertificates.h"
#include "ui/DialogFrameFixture.h"

namespace uitest {

struct Received {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::wstring text;  // the toast's text
};

// The main window as the dialogs see it: every client message (2400 and up) in arrival
// order; a toast's heap text is taken and freed as the main window does.
class MainWndStandIn : public PlainWnd {
public:
    MainWndStandIn() : PlainWnd(L"MainWndStandIn", L"AlertWnd.xml") {}

    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override {
        bHandled = FALSE;
        if (uMsg < 2400 || uMsg >= WM_APP)
            return PlainWnd::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
        Received received{uMsg, wParam, lParam, L""};
        if (uMsg == WM_UI_TOAST) {
            std::unique_ptr<std::wstring> text(reinterpret_cast<std::wstring*>(wParam));
            if (text)
                received.text = *text;
        }
        messages.push_back(received);
        bHandled = TRUE;
        return 0;
    }

    bool Open() { return PlainWnd::Open(nullptr, RECT{100, 100, 1100, 800}); }

    std::vector<Received> messages;
};

// Settings of the test's own for the object's lifetime: "Section.Name" = value lines, with
// the test CA as the extra trusted CA.
class TestSettings {
public:
    explicit TestSettings(const std::vector<std::pair<std::string, std::string>>& values) {
        const std::string file = home_.File("settings.ini");
        std::ofstream out(file, std::ios::trunc);
        std::string section;
        for (const auto& [key, value] : values) {
            const std::string keySection = key.substr(0, key.find('.'));
            if (keySection != section) {
                out << "[" << keySection << "]\n";
                section = keySection;
            }
            out << key.substr(key.find('.') + 1) << " = " << value << "\n";
        }
        out << "[Tls]\nCaFile = " << testsupport::TestCertificates::Get().caFile << "\n";
        out.close();
        setenv("HALVO_SETTINGS", file.c_str(), 1);
        settings::Reload();
    }
    ~TestSettings() {
        unsetenv("HALVO_SETTINGS");
        settings::Reload();
    }
    TestSettings(const TestSettings&) = delete;
    TestSettings& operator=(const TestSettings&) = delete;

private:
    testsupport::ScratchHome home_;
};

// A skin archive holding the shipped layout `skin` without the control named `control`, in
// place of the build's archive until the test's fixture sets the build's again.
class SkinWithout {
public:
    SkinWithout(const std::string& skin, const std::string& control) {
        std::ifstream in(std::filesystem::path(std::getenv("HALVO_SOURCE_DIR")) / "resources" / "skin" /
                         skin);
        std::stringstream text;
        text << in.rdbuf();
        const std::regex element("<[A-Za-z]+ name=\"" + control + "\"[^>]*/>");
        std::string trimmed = std::regex_replace(text.str(), element, "");
        EXPECT_NE(trimmed, text.str()) << skin << " has no control " << control;
        folder_.Write(skin, trimmed);
        folder_.Zip("Trimmed.zip", "pw");
        DuiLib::CPaintManagerUI::SetResourceType(DuiLib::UILIB_ZIP);
        DuiLib::CPaintManagerUI::SetResourcePath(folder_.Path().wstring().c_str());
        EXPECT_TRUE(DuiLib::CPaintManagerUI::SetResourceZip(L"Trimmed.zip", false, L"pw"));
    }

private:
    duitest::TempFolder folder_;
};

}  // namespace uitest
