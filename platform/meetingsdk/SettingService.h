#pragma once
// The engine's settings: audio, video and recording options that outlive a meeting, and the
// engine's settings dialog with the pages it shows. Calls return at once; values change
// immediately and persist until CleanUPSDK.

#include "meetingsdk/SdkTypes.h"

namespace HLVSDK {

class IAudioSettingContext {
public:
    virtual SDKError EnableAutoJoinAudio(bool enable) = 0;
    virtual bool IsAutoJoinAudioEnabled() = 0;
    virtual SDKError EnableStereoAudio(bool enable) = 0;
    virtual bool IsStereoAudioEnabled() = 0;
    virtual SDKError SetMuteMicWhenJoin(bool mute) = 0;
    virtual bool IsMuteMicWhenJoin() = 0;
    virtual ~IAudioSettingContext() = default;
};

class IVideoSettingContext {
public:
    virtual SDKError SetVideoOffWhenJoin(bool off) = 0;
    virtual bool IsVideoOffWhenJoin() = 0;
    virtual SDKError EnableVideoPreviewDialog(bool enable) = 0;
    virtual bool IsVideoPreviewDialogEnabled() = 0;
    virtual ~IVideoSettingContext() = default;
};

class IRecordingSettingContext {
public:
    virtual SDKError SetRecordingPath(const wchar_t* path) = 0;
    virtual const wchar_t* GetRecordingPath() = 0;  // null when the engine has none
    virtual ~IRecordingSettingContext() = default;
};

class IVirtualBackgroundSettingContext {
public:
    virtual bool IsSupportVirtualBackground() = 0;
    virtual ~IVirtualBackgroundSettingContext() = default;
};

// Which pages the settings dialog shows.
struct SettingDlgPages {
    bool general = true;
    bool audio = true;
    bool video = true;
    bool recording = true;
    bool virtualBackground = true;
    bool statistics = true;
    bool accessibility = true;
    bool screenShare = true;
    bool advancedFeatures = true;
    bool feedback = true;
    bool profile = true;
};

class ISettingUIStrategy {
public:
    virtual SDKError DisableAdvancedFeatures(bool disable) = 0;
    virtual SDKError ShowAdvancedFeatureTab(bool show) = 0;
    virtual SDKError ConfigurePages(const SettingDlgPages& pages) = 0;
    virtual SettingDlgPages GetPages() = 0;
    virtual ~ISettingUIStrategy() = default;
};

// Where the settings dialog shows; the engine returns the dialog's handle in settingsWindow.
struct ShowSettingDlgParam {
    HWND parent = nullptr;
    int top = 0;
    int left = 0;
    HWND settingsWindow = nullptr;
    bool show = true;
    bool centre = false;
    int page = 0;
};

class ISettingService {
public:
    virtual IAudioSettingContext* GetAudioSettings() = 0;
    virtual IVideoSettingContext* GetVideoSettings() = 0;
    virtual IRecordingSettingContext* GetRecordingSettings() = 0;
    virtual ISettingUIStrategy* GetSettingUIStrategy() = 0;
    virtual IVirtualBackgroundSettingContext* GetVirtualBackgroundSettings() = 0;
    virtual SDKError ShowSettingDlg(ShowSettingDlgParam& param) = 0;
    virtual SDKError HideSettingDlg() = 0;
    virtual ~ISettingService() = default;
};

}  // namespace HLVSDK
