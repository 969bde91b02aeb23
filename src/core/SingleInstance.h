#pragma once
// One instance at a time. A second start hands its launch link to the running instance's
// window (the login or the main window, both of the class "HLVForm") and leaves; when no
// window of that instance answers, the instance is ended and the start tries again. Main
// thread, at start-up; the cross-process windows of the platform must be shared already
// (win32/CrossProcessWindows.h) for the running instance to be found.

#include <string>

#include "win32/Types.h"

// Finds the running instance's window, restores it, hands it the link (when there is one)
// as WM_COPYDATA within 100 ms, and brings it to the front. True when the window answered:
// it took the link, or, for an empty link, it answered a WM_NULL within the same time.
// Coming to the front is tried and logged, but a window that answered and stayed behind
// still counts, so that a running meeting is never ended for it.
bool ShowWnd(const std::wstring& link);

// Ends, at once, every other process of this user that runs this program's executable
// (the same path). No command line and no shell are involved.
void KillOtherInstances();

enum class InstanceClaim {
    Holder,      // this process holds the single-instance mutex
    HandedOver,  // the running instance took the link: this start ends here, with exit code 0
    NoMutex,     // another instance kept the mutex through every try: go on without it
};

// Start-up's single-instance step: at most three tries of the mutex "HalvoDesk"; when it is
// taken, ShowWnd, and when that fails, KillOtherInstances and 300 ms before the next try.
// `mutex` receives the held mutex (null unless Holder, or when it could not be created).
InstanceClaim ClaimSingleInstance(const std::wstring& launchLink, HANDLE& mutex);
