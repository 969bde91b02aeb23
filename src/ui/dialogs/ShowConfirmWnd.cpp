/*
 * Builds a confirmation dialog on the stack, creates its window and runs it modally, so the dialog
 * object lives until its close code is returned.
 */
#include "ui/dialogs/ShowConfirmWnd.h"

#include "core/Log.h"
#include "net/BusinessLogic.h"
#include "ui/dialogs/ConfirmWnd.h"
#include "ui/dialogs/GeneralConfirmWnd.h"
#include "ui/dialogs/WindowShape.h"

UINT ShowConfirmWnd(HWND owner, const std::wstring& title, const std::wstring& content,
                    const std::wstring& acceptText, const std::wstring& cancelText, int buttons) {
    CConfirmWnd confirm(title, content, buttons);
    if (confirm.Create(owner, L"", kDialogStyle, kDialogExStyle) == nullptr) {
        LOGE << "the confirmation window cannot be created";
        return 0;
    }
    // Comes after Create, because the buttons exist only once the skin is loaded.
    confirm.SetButtonTexts(acceptText, cancelText);
    return CBusinessLogic::CenterWindowOnMonitor(owner, &confirm);
}

UINT ShowGeneralConfirmWnd(HWND owner, const std::string& content, int kind) {
    // The skin is loaded during Create, so its folder has to be set before.
    PointSkinsAtProgramFolder();
    CGeneralConfirmWnd confirm(owner, content, kind);
    if (confirm.Create(owner, L"GeneralConfirmWnd", kDialogStyle, kDialogExStyle) == nullptr) {
        LOGE << "the general confirmation window cannot be created";
        return 0;
    }
    return confirm.ShowModal();
}
