// Arbitrary login replies and stored local-user texts through the login-data parsers: none
// of them may crash or let an exception out, and a refusal never leaves text behind.
#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <json/json.h>

#include "core/LoginUserInfo.h"
#include "net/BusinessLogic.h"

namespace {

// The machine GUID is read from the registry stand-in: keep its files in a folder of our own,
// and the log records (which are still formatted) out of the output.
void PrepareOnce() {
    static bool prepared = [] {
        if (!std::getenv("HALVO_HOME")) {
            static std::string home = (std::filesystem::temp_directory_path() / "halvo-fuzz-XXXXXX").string();
            if (mkdtemp(home.data()) == nullptr)
                std::abort();
            setenv("HALVO_HOME", home.c_str(), 1);
            std::atexit([] {
                std::error_code ignored;
                std::filesystem::remove_all(home, ignored);
            });
        }
        spdlog::set_default_logger(
            std::make_shared<spdlog::logger>("fuzz", std::make_shared<spdlog::sinks::null_sink_mt>()));
        return true;
    }();
    (void)prepared;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PrepareOnce();
    const std::string text(reinterpret_cast<const char*>(data), size);
    CBusinessLogic& logic = CBusinessLogic::GetInstance();
    try {
        LoginUserInfo user;
        logic.ParseLoginUserInfo(text, user);
        logic.ParseSubtitleVisible(text);

        Json::Value login;
        Json::CharReaderBuilder builder;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        if (!reader->parse(text.data(), text.data() + text.size(), &login, nullptr))
            login = Json::Value(text);
        std::string plain;
        logic.SetCheckMobile("13800138000");
        logic.SetCheckToken("token");
        if (!logic.ParseCiphertextLoginDataAndCheckConsistency(login, plain) && !plain.empty())
            std::abort();
        logic.SetCheckMobile("13800138000");
        if (!logic.ApplyLoginData(login, plain) && !plain.empty())
            std::abort();
    } catch (...) {
        std::abort();
    }
    return 0;
}
