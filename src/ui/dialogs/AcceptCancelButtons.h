#pragma once
// The two buttons most dialogs end with: a "click" on "accept_btn" closes the window with
// CLOSE_CODE_ACCEPT, one on "cancel_btn" with CLOSE_CODE_CANCEL. Window thread only.

#include "duilib/Notify.h"
#include "duilib/WindowWnd.h"

// True when the notification closed the window.
bool CloseOnAcceptOrCancel(DuiLib::CWindowWnd& window, const DuiLib::TNotifyUI& msg);
