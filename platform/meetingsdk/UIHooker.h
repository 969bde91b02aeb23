#pragma once
// Reports window messages of the engine's meeting windows to the client while hooking runs:
// WM_CREATE, WM_DESTROY, WM_MOVE, WM_SIZE, WM_SHOWWINDOW and WM_WINDOWPOSCHANGED of the
// meeting window and of its control panel, each as the window receives it. The reports arrive
// afterwards, in order, as IUIHookerEvent on the engine's main thread: the window's kind and
// the message (window, number, wParam, lParam; 0 in place of the pointer that WM_CREATE and
// WM_WINDOWPOSCHANGED carry, which is gone by then). Leaving the meeting destroys the windows,
// which is still reported, and then ends hooking.

#include "meetingsdk/SdkTypes.h"

namespace HLVSDK {

enum HookedWindowKind : int {
    HOOKED_WINDOW_MEETING = 1,        // the meeting window
    HOOKED_WINDOW_CONTROL_PANEL = 2,  // its control panel
};

class IUIHookerEvent {
public:
    virtual void onUIActionNotify(int kind, MSG message) = 0;  // HookedWindowKind
    virtual ~IUIHookerEvent() = default;
};

class IUIHooker {
public:
    virtual SDKError SetEvent(IUIHookerEvent* listener) = 0;
    virtual SDKError Start() = 0;
    virtual bool IsHooking() = 0;
    virtual SDKError Pause() = 0;
    virtual SDKError Stop() = 0;
    virtual ~IUIHooker() = default;
};

}  // namespace HLVSDK
