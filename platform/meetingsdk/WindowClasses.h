#pragma once
// The window classes the engine registers for its own windows. Code that looks for an engine
// window by class (GetClassName, FindWindow, an enumeration of the meeting window's
// descendants) takes the names from here.

namespace HLVSDK {

// The meeting window: a top-level window from the moment the meeting is entered until it
// ends; IMeetingUIController::GetMeetingUIWnd hands it out as the first view.
inline constexpr wchar_t kMeetingWindowClass[] = L"HLVMeetingWindowClass";
// The control panel: the meeting window's tool bar, a child window along its bottom edge,
// as wide as the meeting window.
inline constexpr wchar_t kControlPanelClass[] = L"HLVControlPanelClass";
// The second view of a meeting shown on two screens.
inline constexpr wchar_t kSecondViewClass[] = L"HLVSecondViewClass";
// The settings dialog of ISettingService::ShowSettingDlg.
inline constexpr wchar_t kSettingsDialogClass[] = L"HLVSettingsDialogClass";

}  // namespace HLVSDK
