#pragma once
// CChangePasswordWnd: resets the signed-in user's password with an SMS code sent to the
// account's mobile number. The code button counts 59 seconds down after a code was sent; the
// confirm button follows the input rules (six digits; 8 to 16 letters and digits of all three
// classes). A confirmed reset shows its text for three seconds, tells the main window
// (WM_UI_PASSWORD_RESET_DONE) and closes with 218; the cancel button closes with 218 too.
//
// Threads: built, run and closed on the main thread. The backend's replies arrive on worker
// threads and reach the window only through its ReplyTarget (texts as WM_SHOW_ERROR_TEXT, the
// rest as the window's own step message), so a reply after the window closed changes nothing.

#include <atomic>
#include <memory>
#include <string>

#include "duilib/WindowImplBase.h"
#include "ui/dialogs/ReplyTarget.h"

namespace DuiLib {
class CButtonUI;
class CEditUI;
class CLabelUI;
}  // namespace DuiLib

// Set once this client has reset the password; the main window then ignores the backend's
// next notice that the password was changed, and clears it.
extern std::atomic<bool> g_bPasswordChangedHere;

class CChangePasswordWnd : public DuiLib::WindowImplBase {
public:
    // The close code of a reset and of the cancel button.
    static constexpr UINT kClosedCode = 218;

    explicit CChangePasswordWnd(HWND mainWnd);

    LPCTSTR GetWindowClassName() const override;
    // Stops the code button's countdown timer.
    ~CChangePasswordWnd() override;
    void InitWindow() override;
    std::wstring GetSkinFile() override;
    LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    // WM_TIMER (any id): one second of the countdown; WM_SHOW_ERROR_TEXT: shows the heap text
    // of wParam and frees it. Every message goes on to the library.
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    void Notify(DuiLib::TNotifyUI& msg) override;

    // Text and tool tip of "label_ErrorMsg" (success texts too).
    void ShowErrorText(const std::wstring& text);
    // Enables the confirm button exactly when the code and the password are acceptable.
    void UpdateAcceptButton();

private:
    enum ReplyStep : WPARAM { kCodeSent = 1, kCodeRefused, kResetRefused, kResetDone };

    void SendVerificationCode();
    void ResetPassword();
    bool RejectInput(DuiLib::CEditUI* edit, const std::wstring& text);
    void OnReplyStep(WPARAM step);
    void CountDown();
    void FilterTyping(DuiLib::CControlUI* sender);
    void MoveFocusFrame(const std::wstring& controlName);
    DuiLib::CButtonUI* SendCodeButton();

    DuiLib::CEditUI* m_pMobileEdit = nullptr;
    DuiLib::CEditUI* m_pVcodeEdit = nullptr;
    DuiLib::CEditUI* m_pPasswordEdit = nullptr;
    DuiLib::CButtonUI* m_pAcceptBtn = nullptr;
    DuiLib::CLabelUI* m_pErrorMsgLabel = nullptr;
    int m_nCountdown = 0;
    HWND m_hMainWnd;
    std::wstring m_strFocusedLayout;
    std::shared_ptr<ReplyTarget> m_replyTarget = ReplyTarget::Create();
};
