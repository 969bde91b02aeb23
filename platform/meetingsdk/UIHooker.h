#pragma once
// Reports window messages of the engine's meeting windows to the client while hooking runs.
// Messages arrive as IUIHookerEvent on the engine's main thread.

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
