/*
 * Turns the user-interface language into start parameters for the engine and starts or shuts it
 * down. Init gets an EngineStartup from StartupFor, hands it to InitSDK and reduces the engine's
 * code to a bool, as CleanUp does for the shutdown.
 */
#include "meeting/SDKHelper.h"

#include "core/Language.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "meetingsdk/Sdk.h"
#include "win32/Module.h"

namespace CSDKHelper {

namespace {
constexpr unsigned int kIconGroup = 105;  // the client's icon group resource
}

EngineStartup StartupFor(const std::string& language) {
    EngineStartup startup;
    startup.webDomain = settings::GetWide(settings::key::kMeetingWebDomain);
    if (language == "en-US") {
        startup.brandingName = L"Orsen";
        startup.languageId = HLVSDK::SDK_LANGUAGE_ENGLISH;
    } else if (language == "zh-TW") {
        startup.brandingName = L"Halvo";
        startup.languageId = HLVSDK::SDK_LANGUAGE_CHINESE_TRADITIONAL;
    } else {
        // The comparison is exact, so "zh-CN" lands here, but so do "en-GB" and an empty language.
        startup.brandingName = L"Halvo";
        startup.languageId = HLVSDK::SDK_LANGUAGE_CHINESE_SIMPLIFIED;
    }
    return startup;
}

bool Init() {
    // Kept in a local until InitSDK returns: param holds only c_str() pointers into these strings,
    // which a temporary would leave dangling.
    EngineStartup startup = StartupFor(GetLanguage());
    HLVSDK::InitParam param;
    param.webDomain = startup.webDomain.c_str();
    param.brandingName = startup.brandingName.c_str();
    param.language = startup.languageId;
    param.resourceModule = GetModuleHandleW(nullptr);
    param.smallIconId = kIconGroup;
    param.bigIconId = kIconGroup;
    int code = HLVSDK::InitSDK(param);
    if (code != HLVSDK::SDKERR_OK) {
        LOGE << " The SDK failed to initialize! code " << code;
        return false;
    }
    return true;
}

bool CleanUp() {
    return HLVSDK::CleanUPSDK() == HLVSDK::SDKERR_OK;
}

}  // namespace CSDKHelper
