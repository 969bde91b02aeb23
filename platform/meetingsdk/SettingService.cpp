// The setting service: option values kept in the engine state, and the settings dialog, a
// window of the engine owned by the caller's window and placed where the caller asks.

#include "meetingsdk/EngineState.h"

namespace HLVSDK::detail {
namespace {

// A setting call: records it, takes an injected code, requires the setting service.
struct SettingCall {
    // The lock is a member, so the engine's mutex stays held until the SettingCall goes out of
    // scope, and a method may read and write `state` without locking again. Members are built in
    // declaration order: `engine` has to stay declared above `lock` and `state`, which are both
    // initialised from it.
    SettingCall(const char* operation, std::string arguments)
        : engine(Engine::Instance()), lock(engine.mutex), state(engine.state) {
        // Recording comes before the checks, so a call that is then refused still shows up in the
        // record.
        code = engine.Record(operation, std::move(arguments));
        // A nonzero code from Record wins over the service check. The constructor cannot stop the
        // caller, so a method that changes state has to test `code` first.
        if (code == SDKERR_OK && !state.settingServiceCreated)
            code = SDKERR_NOT_INITIALISED;
    }
    Engine& engine;
    std::unique_lock<std::mutex> lock;
    EngineState& state;
    int code = SDKERR_OK;
};

// The pointer to member picks which bool of EngineState to write, so one body serves the on/off
// options. On a nonzero code the flag keeps its old value and the code is returned.
SDKError SetFlag(const char* operation, bool EngineState::*flag, bool value) {
    SettingCall call(operation, Describe(value));
    if (call.code == SDKERR_OK)
        call.state.*flag = value;
    return static_cast<SDKError>(call.code);
}

// Gives the stored flag whatever `call.code` says, since a bool return has no room for an error.
// The value is read before `call` is destroyed, thus still under the mutex.
bool GetFlag(const char* operation, bool EngineState::*flag) {
    SettingCall call(operation, "");
    return call.state.*flag;
}

// Keeps no values itself: each method pairs an operation name with a flag of EngineState, and a
// setter and its getter must name the same flag.
class AudioSettings : public IAudioSettingContext {
public:
    SDKError EnableAutoJoinAudio(bool enable) override {
        return SetFlag("audiosettings.EnableAutoJoinAudio", &EngineState::autoJoinAudio, enable);
    }
    bool IsAutoJoinAudioEnabled() override {
        return GetFlag("audiosettings.IsAutoJoinAudioEnabled", &EngineState::autoJoinAudio);
    }
    SDKError EnableStereoAudio(bool enable) override {
        return SetFlag("audiosettings.EnableStereoAudio", &EngineState::stereoAudio, enable);
    }
    bool IsStereoAudioEnabled() override {
        return GetFlag("audiosettings.IsStereoAudioEnabled", &EngineState::stereoAudio);
    }
    SDKError SetMuteMicWhenJoin(bool mute) override {
        return SetFlag("audiosettings.SetMuteMicWhenJoin", &EngineState::muteMicWhenJoin, mute);
    }
    bool IsMuteMicWhenJoin() override {
        return GetFlag("audiosettings.IsMuteMicWhenJoin", &EngineState::muteMicWhenJoin);
    }
};

class VideoSettings : public IVideoSettingContext {
public:
    SDKError SetVideoOffWhenJoin(bool off) override {
        return SetFlag("videosettings.SetVideoOffWhenJoin", &EngineState::videoOffWhenJoin, off);
    }
    bool IsVideoOffWhenJoin() override {
        return GetFlag("videosettings.IsVideoOffWhenJoin", &EngineState::videoOffWhenJoin);
    }
    SDKError EnableVideoPreviewDialog(bool enable) override {
        return SetFlag("videosettings.EnableVideoPreviewDialog", &EngineState::videoPreviewDialog, enable);
    }
    bool IsVideoPreviewDialogEnabled() override {
        return GetFlag("videosettings.IsVideoPreviewDialogEnabled", &EngineState::videoPreviewDialog);
    }
};

class RecordingSettings : public IRecordingSettingContext {
public:
    SDKError SetRecordingPath(const wchar_t* path) override {
        SettingCall call("recordingsettings.SetRecordingPath", Describe(path));
        if (call.code)
            return static_cast<SDKError>(call.code);
        // Tested after the recorded code, so an injected error is returned even for a null or
        // empty path. A refused path leaves the earlier one in place.
        if (!path || !*path)
            return SDKERR_INVALID_ARGUMENT;
        call.state.recordingPath = path;
        return SDKERR_OK;
    }
    const wchar_t* GetRecordingPath() override {
        SettingCall call("recordingsettings.GetRecordingPath", "");
        // The pointer leads into the string held by the engine state, not to a copy. It outlives
        // the lock but is good only until the path is next replaced or the state is reset, so a
        // caller that keeps the text must copy it.
        return call.state.recordingPath ? call.state.recordingPath->c_str() : nullptr;
    }
};

class VirtualBackgroundSettings : public IVirtualBackgroundSettingContext {
public:
    bool IsSupportVirtualBackground() override {
        return GetFlag("virtualbackground.IsSupportVirtualBackground",
                       &EngineState::virtualBackgroundSupported);
    }
};

class SettingUIStrategy : public ISettingUIStrategy {
public:
    SDKError DisableAdvancedFeatures(bool disable) override {
        return SetFlag("uistrategy.DisableAdvancedFeatures", &EngineState::advancedFeaturesDisabled, disable);
    }
    SDKError ShowAdvancedFeatureTab(bool show) override {
        return SetFlag("uistrategy.ShowAdvancedFeatureTab", &EngineState::advancedFeatureTab, show);
    }
    SDKError ConfigurePages(const SettingDlgPages& pages) override {
        std::string flags;
        // One digit per page in this fixed order, which readers of the recorded arguments depend
        // on. With only audio and video switched on, the text is "01100000000".
        for (bool page : {pages.general, pages.audio, pages.video, pages.recording, pages.virtualBackground,
                          pages.statistics, pages.accessibility, pages.screenShare, pages.advancedFeatures,
                          pages.feedback, pages.profile})
            flags += page ? '1' : '0';
        SettingCall call("uistrategy.ConfigurePages", flags);
        if (call.code == SDKERR_OK)
            call.state.dialogPages = pages;
        return static_cast<SDKError>(call.code);
    }
    SettingDlgPages GetPages() override {
        SettingCall call("uistrategy.GetPages", "");
        return call.state.dialogPages;
    }
};

// Hands out a setting object only while the setting service exists and the engine does not count
// `name` as missing; otherwise null. The lookup itself is not recorded. The template keeps the
// concrete type, which the getters then convert to their interface.
template <class Object>
Object* Context(const char* name, Object* object) {
    Engine& engine = Engine::Instance();
    std::lock_guard<std::mutex> lock(engine.mutex);
    return engine.state.settingServiceCreated && !engine.Missing(name) ? object : nullptr;
}

class SettingService : public ISettingService {
public:
    IAudioSettingContext* GetAudioSettings() override { return Context("audiosettings", &audio_); }
    IVideoSettingContext* GetVideoSettings() override { return Context("videosettings", &video_); }
    IRecordingSettingContext* GetRecordingSettings() override {
        return Context("recordingsettings", &recording_);
    }
    ISettingUIStrategy* GetSettingUIStrategy() override { return Context("uistrategy", &strategy_); }
    IVirtualBackgroundSettingContext* GetVirtualBackgroundSettings() override {
        return Context("virtualbackground", &background_);
    }
    SDKError ShowSettingDlg(ShowSettingDlgParam& param) override {
        SettingCall call("setting.ShowSettingDlg", std::to_string(param.left) + "," +
                                                       std::to_string(param.top) + "," +
                                                       Describe(param.show) + "," + Describe(param.centre) +
                                                       "," + std::to_string(param.page));
        // Cleared before any check, so a failed call never leaves an old handle in the caller's
        // struct.
        param.settingsWindow = nullptr;
        if (call.code)
            return static_cast<SDKError>(call.code);
        // The dialog is created on the first successful call, even with `show` false, and reused
        // afterwards. `param.parent` therefore matters only when there is no dialog yet.
        if (!call.state.settingsDialog)
            call.state.settingsDialog = CreateSettingsDialog(param.parent);
        if (!call.state.settingsDialog)
            return SDKERR_SERVICE_FAILED;
        PlaceEngineWindow(call.state.settingsDialog, param.left, param.top, param.show);
        param.settingsWindow = call.state.settingsDialog;
        return SDKERR_OK;
    }
    SDKError HideSettingDlg() override {
        SettingCall call("setting.HideSettingDlg", "");
        // Hiding keeps the window and its handle, so the next ShowSettingDlg brings back the same
        // dialog. With no dialog yet there is nothing to hide, and the call still succeeds.
        if (call.code == SDKERR_OK && call.state.settingsDialog)
            PlaceEngineWindow(call.state.settingsDialog, 0, 0, false);
        return static_cast<SDKError>(call.code);
    }

private:
    AudioSettings audio_;
    VideoSettings video_;
    RecordingSettings recording_;
    SettingUIStrategy strategy_;
    VirtualBackgroundSettings background_;
};

}  // namespace

ISettingService* SettingServiceObject() {
    // Built on the first call and kept until the program ends; every caller gets the same object,
    // which must not be deleted. Option values live in the engine state, so they do not depend on
    // this object.
    static SettingService service;
    return &service;
}

}  // namespace HLVSDK::detail
