/*
 * Turns a click on one of two fixed button names into a close with the matching code; any other
 * notification gives false, and the caller can go on handling it.
 */
#include "ui/dialogs/AcceptCancelButtons.h"

#include "duilib/Control.h"
#include "ui/dialogs/WndCloseCode.h"

bool CloseOnAcceptOrCancel(DuiLib::CWindowWnd& window, const DuiLib::TNotifyUI& msg) {
    if (msg.sType != DuiLib::DUI_MSGTYPE_CLICK || msg.pSender == nullptr)
        return false;
    const std::wstring name = msg.pSender->GetName();
    if (name == L"accept_btn") {
        window.Close(CLOSE_CODE_ACCEPT);
        return true;
    }
    if (name == L"cancel_btn") {
        window.Close(CLOSE_CODE_CANCEL);
        return true;
    }
    return false;
}
