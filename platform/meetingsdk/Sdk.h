#pragma once
// The meeting engine's entry points. InitSDK runs once on the thread that owns the client's
// windows (the engine's main thread: every event except raw audio arrives there, posted
// through the window messages of that thread); CleanUPSDK ends the engine. Services are
// created after InitSDK and destroyed before CleanUPSDK.

#include "meetingsdk/AudioController.h"
#include "meetingsdk/AudioRawData.h"
#include "meetingsdk/AuthService.h"
#include "meetingsdk/ChatController.h"
#include "meetingsdk/H323Helper.h"
#include "meetingsdk/LiveStreamController.h"
#include "meetingsdk/MeetingConfiguration.h"
#include "meetingsdk/MeetingService.h"
#include "meetingsdk/NetworkConnection.h"
#include "meetingsdk/ParticipantsController.h"
#include "meetingsdk/QAController.h"
#include "meetingsdk/RecordingController.h"
#include "meetingsdk/RemoteController.h"
#include "meetingsdk/SettingService.h"
#include "meetingsdk/ShareController.h"
#include "meetingsdk/UIController.h"
#include "meetingsdk/UIHooker.h"
#include "meetingsdk/VideoController.h"
#include "meetingsdk/WaitingRoomController.h"
#include "meetingsdk/WebinarController.h"
#include "meetingsdk/WindowClasses.h"

namespace HLVSDK {

enum SdkLanguage : int {
    SDK_LANGUAGE_UNKNOWN = 0,
    SDK_LANGUAGE_ENGLISH = 1,
    SDK_LANGUAGE_CHINESE_SIMPLIFIED = 2,
    SDK_LANGUAGE_CHINESE_TRADITIONAL = 3,
};

// Texts are copied by InitSDK.
struct InitParam {
    const wchar_t* webDomain = nullptr;     // the meeting service's HTTPS address
    const wchar_t* brandingName = nullptr;  // shown in the engine's window titles
    const wchar_t* supportUrl = nullptr;
    HINSTANCE resourceModule = nullptr;  // where the engine finds the client's icons
    unsigned int smallIconId = 0;
    unsigned int bigIconId = 0;
    int language = SDK_LANGUAGE_UNKNOWN;  // SdkLanguage
    bool enableLogFile = true;            // the engine's own log in its logs folder
    unsigned int logFileSizeMb = 5;
};

SDKError InitSDK(const InitParam& param);
SDKError CleanUPSDK();

SDKError CreateAuthService(IAuthService** service);
SDKError DestroyAuthService(IAuthService* service);
SDKError CreateMeetingService(IMeetingService** service);
SDKError DestroyMeetingService(IMeetingService* service);
SDKError CreateSettingService(ISettingService** service);
SDKError DestroySettingService(ISettingService* service);
SDKError CreateNetworkConnectionHelper(INetworkConnectionHelper** helper);
SDKError DestroyNetworkConnectionHelper(INetworkConnectionHelper* helper);

// Null out-parameters when the engine offers none.
SDKError RetrieveUIHooker(IUIHooker** hooker);
IAudioRawDataHelper* GetAudioRawdataHelper();

}  // namespace HLVSDK
