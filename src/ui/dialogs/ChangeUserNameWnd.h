#pragma once
// CChangeUserNameWnd: changes the signed-in user's display name. The name box keeps ASCII
// letters, digits and CJK ideographs, at most six of them; the save button asks the backend
// and, once accepted, makes the name the session's and closes with CLOSE_CODE_ACCEPT; cancel
// closes with CLOSE_CODE_CANCEL. A refusal or a failed request shows its text under the box.
//
// Threads: built, run and closed on the main thread. The backend's reply arrives on a worker
// thread and reaches the window only through its ReplyTarget, so a reply after the window
// closed changes nothing of it.

#include <memory>
#include <string>

#include "duilib/WindowImplBase.h"
#include "ui/dialogs/ReplyTarget.h"

namespace DuiLib {
class CButtonUI;
}  // namespace DuiLib

class CChangeUserNameWnd : public DuiLib::WindowImplBase {
public:
    explicit CChangeUserNameWnd(std::wstring currentName);

    LPCTSTR GetWindowClassName() const override;
    ~CChangeUserNameWnd() override;
    void InitWindow() override;
    std::wstring GetSkinFile() override;
    // No messages of its own but the reply's: WM_SHOW_ERROR_TEXT (heap text, freed here) and
    // the reply steps. Every message goes on to the library.
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    void Notify(DuiLib::TNotifyUI& msg) override;

    // The name box's text without blanks, tabs and line breaks at either end.
    std::wstring GetName();
    // Text and tool tip of "error_label"; the keyboard focus goes to the name box.
    void ShowError(const std::wstring& text);

private:
    enum ReplyStep : WPARAM { kNameAccepted = 1, kNameRefused };

    void SaveName();
    void FilterTyping();

    std::wstring m_strCurrentName;  // kept, not shown: the box starts with the skin's text
    DuiLib::CButtonUI* m_pAcceptBtn = nullptr;
    std::shared_ptr<ReplyTarget> m_replyTarget = ReplyTarget::Create();
};
