#pragma once
// A shipped layout with one of its controls taken out, for the tests of windows that must
// work without it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "platform/duilib/SkinFixture.h"
#include "ui/DialogFrameFixture.h"

namespace uitest {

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
