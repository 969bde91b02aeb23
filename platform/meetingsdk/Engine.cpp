/*
 * Implements the entry points that start and end the engine and hand out its services, with
 * helpers they share for recording calls and formatting arguments. An entry point takes the
 * engine's mutex and goes through Record, where the call is noted and a scripted result may come
 * back, before it checks the life-cycle state. InitSDK has to succeed before a service can be
 * created, and CleanUPSDK undoes it. Creating and destroying a service only flips a flag, because
 * the objects exist once per process. Destroying one also clears the listeners tied to it, so
 * their queued events reach nobody.
 */
#include <set>
#include <string>

#include <spdlog/spdlog.h>

#include "meetingsdk/EngineState.h"
#include "win32/PlatformTrace.h"

namespace HLVSDK {
namespace detail {

Engine& Engine::Instance() {
    // Never destroyed: the audio thread and late posts may still reach it at process exit.
    static Engine* engine = new Engine();
    return *engine;
}

// The call is noted before its caller can refuse it, so failed calls show up in `calls` too. An
// injected code stays in the map and comes back on each later call of that operation until the
// entry is changed.
int Engine::Record(const char* operation, std::string arguments) {
    // The engine's start and end belong to the process's life-cycle record as well.
    static const std::set<std::string> lifeCycle = {"InitSDK", "CleanUPSDK", "DestroyAuthService",
                                                    "DestroyMeetingService", "DestroySettingService"};
    if (lifeCycle.count(operation))
        win32::RecordPlatformCall(std::string("engine ") + operation);
    state.calls.push_back({operation, std::move(arguments)});
    auto injected = state.injected.find(operation);
    return injected == state.injected.end() ? SDKERR_OK : injected->second;
}

// Reconnecting counts as being in the meeting but connecting does not: InMeetingCall accepts an
// operation during a connection loss, and answers SDKERR_WRONG_STATE to one made before the join
// completes.
bool Engine::InMeeting() const {
    return state.status == MEETING_STATUS_IN_MEETING || state.status == MEETING_STATUS_IN_MEETING_RESUMED ||
           state.status == MEETING_STATUS_RECONNECTING ||
           state.status == MEETING_STATUS_PROMOTED_TO_PANELIST ||
           state.status == MEETING_STATUS_DEMOTED_TO_ATTENDEE;
}

std::string Describe(unsigned int value) {
    return std::to_string(value);
}
std::string Describe(bool value) {
    return value ? "true" : "false";
}
// Without this overload a wide string would convert to bool and be recorded as "true".
std::string Describe(const wchar_t* text) {
    if (!text)
        return "null";
    std::string out;
    for (const wchar_t* p = text; *p; ++p)
        out += (*p < 0x80) ? static_cast<char>(*p) : '?';
    return out;
}

}  // namespace detail

using detail::Describe;
using detail::Engine;

SDKError InitSDK(const InitParam& param) {
    Engine& engine = Engine::Instance();
    {
        // The lock is confined to this block because it is taken again below, and a std::mutex
        // must not be locked twice by one thread.
        std::lock_guard<std::mutex> lock(engine.mutex);
        int code = engine.Record("InitSDK", Describe(param.webDomain) + "," + Describe(param.brandingName) +
                                                "," + std::to_string(param.language));
        if (code)
            return static_cast<SDKError>(code);
        // A repeated InitSDK is refused here, before it can overwrite the values of the running
        // engine.
        if (engine.state.initialised)
            return SDKERR_WRONG_STATE;
        // Constructing a std::wstring from a null pointer is undefined, so null becomes an empty
        // string. The copies also let the caller free its strings after the call.
        auto text = [](const wchar_t* value) { return value ? std::wstring(value) : std::wstring(); };
        detail::InitState& init = engine.state.init;
        init.called = true;
        init.webDomain = text(param.webDomain);
        init.brandingName = text(param.brandingName);
        init.supportUrl = text(param.supportUrl);
        init.resourceModule = param.resourceModule;
        init.smallIconId = param.smallIconId;
        init.bigIconId = param.bigIconId;
        init.language = param.language;
    }
    // The window belongs to the calling thread, which must therefore run a message loop for
    // results to arrive. On failure `initialised` is still false, so InitSDK may be tried again.
    if (!detail::StartDelivery())
        return SDKERR_SERVICE_FAILED;
    detail::OpenAccountCache();
    detail::WriteEngineLog("engine initialised");
    std::lock_guard<std::mutex> lock(engine.mutex);
    // Set last, so the Create functions answer SDKERR_NOT_INITIALISED until the delivery window
    // exists.
    engine.state.initialised = true;
    return SDKERR_OK;
}

SDKError CleanUPSDK() {
    Engine& engine = Engine::Instance();
    {
        std::lock_guard<std::mutex> lock(engine.mutex);
        // An injected code returns before anything is torn down, which leaves the engine running.
        if (int code = engine.Record("CleanUPSDK"))
            return static_cast<SDKError>(code);
        if (!engine.state.initialised)
            return SDKERR_NOT_INITIALISED;
    }
    detail::StopAudioThread();
    // Held while windows are destroyed below. DestroyWindow runs their procedures on this thread
    // before it returns, so those procedures must not take this mutex.
    std::lock_guard<std::mutex> lock(engine.mutex);
    detail::EngineState& state = engine.state;
    detail::LeaveMeeting(state);
    if (state.settingsDialog) {
        detail::DestroyEngineWindow(state.settingsDialog);
        state.settingsDialog = nullptr;
    }
    state.status = MEETING_STATUS_IDLE;
    state.attemptPending = false;
    state.initialised = false;
    state.authServiceCreated = state.meetingServiceCreated = false;
    state.settingServiceCreated = state.networkHelperCreated = false;
    state.listeners = {};
    engine.hooking = false;
    // Comes after the windows are closed, so hook reports queued by their closing are discarded
    // with the rest of the queue. DestroyWindow works only on the thread that created the window,
    // so CleanUPSDK belongs on InitSDK's thread.
    detail::StopDelivery();
    detail::WriteEngineLog("engine cleaned up");
    // Information objects and lists the client got through Keep are freed here; its pointers to
    // them dangle from now on.
    engine.ReleaseKept();
    return SDKERR_OK;
}

namespace {

// Creates one of the engine's services: an injected code fails the call, a missing object
// succeeds with no service.
template <class Service>
SDKError CreateService(const char* operation, const char* object, Service** out, Service* instance,
                       bool detail::EngineState::*created) {
    Engine& engine = Engine::Instance();
    std::lock_guard<std::mutex> lock(engine.mutex);
    int code = engine.Record(operation);
    // The output is checked and nulled before the injected code is looked at, so a caller with a
    // valid pointer reads null after a failure.
    if (!out)
        return SDKERR_INVALID_ARGUMENT;
    *out = nullptr;
    if (code)
        return static_cast<SDKError>(code);
    if (!engine.state.initialised)
        return SDKERR_NOT_INITIALISED;
    // The flag stays false here, so a later destroy of this service gets SDKERR_INVALID_ARGUMENT.
    if (engine.Missing(object))
        return SDKERR_OK;
    // Creating twice hands out the same instance and is not counted: one destroy ends both.
    engine.state.*created = true;
    *out = instance;
    return SDKERR_OK;
}

template <class Service>
SDKError DestroyService(const char* operation, Service* service, Service* instance,
                        bool detail::EngineState::*created) {
    Engine& engine = Engine::Instance();
    std::lock_guard<std::mutex> lock(engine.mutex);
    if (int code = engine.Record(operation))
        return static_cast<SDKError>(code);
    // Refuses null, a foreign pointer and a service not currently created, which covers a second
    // destroy and one after CleanUPSDK.
    if (!service || service != instance || !(engine.state.*created))
        return SDKERR_INVALID_ARGUMENT;
    engine.state.*created = false;
    return SDKERR_OK;
}

}  // namespace

SDKError CreateAuthService(IAuthService** service) {
    return CreateService("CreateAuthService", "auth", service, detail::AuthServiceObject(),
                         &detail::EngineState::authServiceCreated);
}

SDKError DestroyAuthService(IAuthService* service) {
    SDKError code = DestroyService("DestroyAuthService", service, detail::AuthServiceObject(),
                                   &detail::EngineState::authServiceCreated);
    if (code == SDKERR_OK) {
        Engine& engine = Engine::Instance();
        // DestroyService released its own lock on returning, so the mutex can be taken again.
        std::lock_guard<std::mutex> lock(engine.mutex);
        std::get<IAuthServiceEvent*>(engine.state.listeners) = nullptr;
    }
    return code;
}

SDKError CreateMeetingService(IMeetingService** service) {
    return CreateService("CreateMeetingService", "meeting", service, detail::MeetingServiceObject(),
                         &detail::EngineState::meetingServiceCreated);
}

SDKError DestroyMeetingService(IMeetingService* service) {
    SDKError code = DestroyService("DestroyMeetingService", service, detail::MeetingServiceObject(),
                                   &detail::EngineState::meetingServiceCreated);
    if (code == SDKERR_OK) {
        Engine& engine = Engine::Instance();
        std::lock_guard<std::mutex> lock(engine.mutex);
        // Everything the meeting service handed out stops reporting.
        auto auth = std::get<IAuthServiceEvent*>(engine.state.listeners);
        // These two listeners belong to the authentication service and the network helper, which
        // outlive the meeting service, so they are saved across the reset.
        auto network = std::get<INetworkConnectionHandler*>(engine.state.listeners);
        engine.state.listeners = {};
        std::get<IAuthServiceEvent*>(engine.state.listeners) = auth;
        std::get<INetworkConnectionHandler*>(engine.state.listeners) = network;
    }
    return code;
}

SDKError CreateSettingService(ISettingService** service) {
    return CreateService("CreateSettingService", "setting", service, detail::SettingServiceObject(),
                         &detail::EngineState::settingServiceCreated);
}

SDKError DestroySettingService(ISettingService* service) {
    // No listener type belongs to the settings, so there is nothing further to clear.
    return DestroyService("DestroySettingService", service, detail::SettingServiceObject(),
                          &detail::EngineState::settingServiceCreated);
}

SDKError CreateNetworkConnectionHelper(INetworkConnectionHelper** helper) {
    return CreateService("CreateNetworkConnectionHelper", "network", helper, detail::NetworkHelperObject(),
                         &detail::EngineState::networkHelperCreated);
}

SDKError DestroyNetworkConnectionHelper(INetworkConnectionHelper* helper) {
    SDKError code = DestroyService("DestroyNetworkConnectionHelper", helper, detail::NetworkHelperObject(),
                                   &detail::EngineState::networkHelperCreated);
    if (code == SDKERR_OK) {
        Engine& engine = Engine::Instance();
        std::lock_guard<std::mutex> lock(engine.mutex);
        std::get<INetworkConnectionHandler*>(engine.state.listeners) = nullptr;
    }
    return code;
}

SDKError RetrieveUIHooker(IUIHooker** hooker) {
    Engine& engine = Engine::Instance();
    std::lock_guard<std::mutex> lock(engine.mutex);
    int code = engine.Record("RetrieveUIHooker");
    if (!hooker)
        return SDKERR_INVALID_ARGUMENT;
    *hooker = nullptr;
    if (code)
        return static_cast<SDKError>(code);
    if (!engine.state.initialised)
        return SDKERR_NOT_INITIALISED;
    // The hooker has no created flag and no destroy call; repeated calls return the same object.
    if (!engine.Missing("hooker"))
        *hooker = detail::UIHookerObject();
    return SDKERR_OK;
}

IAudioRawDataHelper* GetAudioRawdataHelper() {
    Engine& engine = Engine::Instance();
    std::lock_guard<std::mutex> lock(engine.mutex);
    // The result is a bare pointer with no room for an error code, so the injected code is not
    // used; marking "rawaudio" as missing is what yields null.
    engine.Record("GetAudioRawdataHelper");
    if (!engine.state.initialised || engine.Missing("rawaudio"))
        return nullptr;
    return detail::AudioRawDataObject();
}

}  // namespace HLVSDK
