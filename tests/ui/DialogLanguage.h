#pragma once
// The user-interface language of a dialog test program. The language is fixed for a
// process once asked for, so a program picks it once, in a global environment of its own
// home (config.ini stays out of the real per-user folder): Chinese shows the built-in
// defaults (no language file), English reads the shipped en-US file. A test may swap in
// translations of its own, the way a language file beside the program would give them.
//
//   const auto* const kLanguage = ::testing::AddGlobalTestEnvironment(
//       new uitest::DialogLanguage(uitest::DialogLanguage::Chinese));
//   uitest::Translations odd({{"IGotIt", "%s%s%n（%d）"}});  // for the object's lifetime

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "core/Language.h"
#include "net/HttpRequest.h"
#include "support/ScratchHome.h"
#include "win32/testing/SystemFacts.h"

namespace uitest {

// Loads the language file `<folder>/locales/<language>.lang` into the process's table (an
// absent file empties it). The machine facts go back to their defaults afterwards. The
// program reads its table from reply handlers without a lock (it is written once at start),
// so the table is only swapped while no request of the test is still being answered.
inline void LoadLanguageFrom(const std::filesystem::path& folder) {
    EXPECT_TRUE(net::WaitForIdleRequests(std::chrono::seconds(30)));
    win32::testing::SetModulePath((folder / "OrsenTest").wstring());
    InitConfig();
    win32::testing::ResetSystemFacts();
}

inline std::filesystem::path ShippedResources() {
    return std::filesystem::path(std::getenv("HALVO_SOURCE_DIR")) / "resources";
}

class DialogLanguage : public ::testing::Environment {
public:
    enum Choice { Chinese, English };
    explicit DialogLanguage(Choice choice) : choice_(choice) {}

    void SetUp() override {
        home_ = std::make_unique<testsupport::ScratchHome>();
        win32::testing::SetUserDefaultUILanguage(choice_ == Chinese ? 2052 : 1033);
        ASSERT_EQ(GetLanguage(), choice_ == Chinese ? "zh-CN" : "en-US");
        Restore();
    }
    void TearDown() override { home_.reset(); }

    // Back to the program's texts: none in Chinese, the shipped file in English.
    static void Restore() {
        LoadLanguageFrom(GetLanguage() == "en-US" ? ShippedResources()
                                                  : std::filesystem::path("/nonexistent"));
    }

private:
    Choice choice_;
    std::unique_ptr<testsupport::ScratchHome> home_;
};

// Texts of a language file of the test's own for the object's lifetime.
class Translations {
public:
    explicit Translations(std::initializer_list<std::pair<std::string, std::string>> items) {
        std::filesystem::create_directories(home_.Root() / "locales");
        std::ofstream out(home_.Root() / "locales" / (GetLanguage() + ".lang"), std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Language>\n";
        for (const auto& [key, value] : items)
            out << "  <Item key=\"" << key << "\" value=\"" << value << "\"/>\n";
        out << "</Language>\n";
        out.close();
        LoadLanguageFrom(home_.Root());
    }
    ~Translations() { DialogLanguage::Restore(); }
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

private:
    testsupport::ScratchHome home_;
};

}  // namespace uitest
