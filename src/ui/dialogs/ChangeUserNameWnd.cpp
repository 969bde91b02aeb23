/*
 * Lets the signed-in user pick a new display name and send it to the backend. Typing goes through
 * FilterTyping, which cleans the box and decides whether saving is possible; a click on the save
 * button takes the trimmed name to SaveName, which checks its length and posts it as JSON. The
 * reply handler holds the ReplyTarget and the name, not the window, and sends its outcome back as
 * messages that HandleCustomMessage turns into a close, a usable button or an error text.
 * InitWindow must attach the target before a reply can reach the window.
 */
#include "ui/dialogs/ChangeUserNameWnd.h"

#include "core/Endpoints.h"
#include "core/GlobalData.h"
#include "core/InputValidators.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/Text.h"
#include "core/TimeHelpers.h"
#include "core/WindowMessages.h"
#include "core/WindowScaling.h"
#include "duilib/Button.h"
#include "duilib/DPI.h"
#include "duilib/Edit.h"
#include "duilib/Label.h"
#include "net/HttpRequest.h"
#include "ui/dialogs/BackendReply.h"
#include "ui/dialogs/ControlLookup.h"
#include "ui/dialogs/WindowShape.h"
#include "ui/dialogs/WndCloseCode.h"
#include "win32/WindowPlacement.h"

namespace {
constexpr size_t kMaxNameCharacters = 6;
// Six ideographs take 12 bytes in code page 936, two each, and so stay below this limit.
constexpr size_t kMaxNameBytes = 20;  // in the ANSI code page
}  // namespace

CChangeUserNameWnd::CChangeUserNameWnd(std::wstring currentName) : m_strCurrentName(std::move(currentName)) {}

CChangeUserNameWnd::~CChangeUserNameWnd() {
    m_replyTarget->Retire();
}

LPCTSTR CChangeUserNameWnd::GetWindowClassName() const {
    return L"ChangeUserName";
}

std::wstring CChangeUserNameWnd::GetSkinFile() {
    return L"ChangeUserName.xml";
}

void CChangeUserNameWnd::InitWindow() {
    ApplyWindowScaling(m_pm);
    SetIcon(kProgramIconId);
    if (auto* title = m_pm.FindControl(L"title_label"))
        title->SetText(GetLangString("ChangeUserName", L"修改姓名").c_str());
    if (auto* tip = m_pm.FindControl(L"tip_label")) {
        if (GetLanguage() == "en-US") {
            // The English tip gets a taller label, and the window grows with it. The growth is
            // given for 96 DPI and scaled: at 144 DPI it is 24 * 144 / 96 = 36 pixels. Multiplying
            // first keeps the integer division from dropping the fraction of the scale.
            tip->SetFixedHeight(41);
            RECT rc{};
            GetWindowRect(m_hWnd, &rc);
            MoveWindow(m_hWnd, rc.left, rc.top, rc.right - rc.left,
                       rc.bottom - rc.top + DuiLib::CDPI::GetMainMonitorDPI() * 24 / 96, FALSE);
        }
        tip->SetText(GetLangString("ChangeUserNameTips", L"90天内仅限修改一次，请尽量使用真实姓名").c_str());
    }
    m_pAcceptBtn = FindControlAs<DuiLib::CButtonUI>(m_pm, L"accept_btn", L"Button");
    if (m_pAcceptBtn != nullptr)
        m_pAcceptBtn->SetText(GetLangString("Save", L"保存").c_str());
    if (auto* cancel = m_pm.FindControl(L"cancel_btn"))
        cancel->SetText(GetLangString("Cancle", L"取消").c_str());
    // The window handle exists only from creation on, so the target gets it here and not in the
    // constructor.
    m_replyTarget->Attach(m_hWnd);
    // Comes after the resize above, so the final height is the one centred.
    CenterWindow();
}

LRESULT CChangeUserNameWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, BOOL& bHandled) {
    // Stays FALSE for the handled messages too, so the library still does its own work on
    // WM_DESTROY.
    bHandled = FALSE;
    if (uMsg == WM_SHOW_ERROR_TEXT) {
        // The pointer owns the text from here on and frees it when the branch ends; a null result
        // shows nothing.
        if (std::unique_ptr<std::wstring> text = TakePostedText(wParam))
            ShowError(*text);
    } else if (uMsg == WM_DIALOG_REPLY_STEP) {
        if (wParam == kNameAccepted) {
            Close(CLOSE_CODE_ACCEPT);
        } else if (wParam == kNameRefused && m_pAcceptBtn != nullptr) {
            // SaveName disabled the button when it sent the request. Enabling it here lets the
            // user try the same name again without typing.
            m_pAcceptBtn->SetEnabled(true);
        }
    } else if (uMsg == WM_DESTROY) {
        // From here on the handle is about to become invalid, so replies still under way must no
        // longer find it.
        m_replyTarget->Detach();
    }
    return 0;
}

void CChangeUserNameWnd::Notify(DuiLib::TNotifyUI& msg) {
    // A notification may come without a sender; it then gets an empty name that matches no control
    // below.
    const std::wstring name = msg.pSender != nullptr ? msg.pSender->GetName() : L"";
    if (msg.sType == DuiLib::DUI_MSGTYPE_CLICK) {
        if (name == L"accept_btn") {
            SaveName();
        } else if (name == L"cancel_btn") {
            Close(CLOSE_CODE_CANCEL);
        }
    } else if (msg.sType == DuiLib::DUI_MSGTYPE_TEXTCHANGED && name == L"username_edit") {
        FilterTyping();
    }
    WindowImplBase::Notify(msg);
}

std::wstring CChangeUserNameWnd::GetName() {
    DuiLib::CControlUI* edit = m_pm.FindControl(L"username_edit");
    if (edit == nullptr)
        return L"";
    std::wstring name = edit->GetText();
    // Works on a copy, so the text in the box stays as typed. A layout without the box gives an
    // empty name, which FilterTyping treats as nothing to save.
    return Trim(name);
}

void CChangeUserNameWnd::ShowError(const std::wstring& text) {
    if (auto* error = m_pm.FindControl(L"error_label")) {
        error->SetText(text.c_str());
        error->SetToolTip(text.c_str());
    }
    if (auto* edit = m_pm.FindControl(L"username_edit"))
        edit->SetFocus();
}

void CChangeUserNameWnd::FilterTyping() {
    auto* edit = FindControlAs<DuiLib::CEditUI>(m_pm, L"username_edit", L"Edit");
    if (edit == nullptr)
        return;
    const std::wstring text = edit->GetText();
    // The filter runs before the cut, so dropped characters do not use up the six places:
    // "Li-Wei99" becomes "LiWei99" and is then cut to "LiWei9".
    std::wstring kept = FilterByRegex(text, L"[a-zA-Z0-9\u4e00-\u9fa5]+");
    if (kept.size() > kMaxNameCharacters)
        kept.resize(kMaxNameCharacters);
    // The box is written only when the filter changed something. An acceptable keystroke thus
    // leaves the caret alone, and filtering the corrected text again finds nothing more to change.
    if (kept != text) {
        edit->SetText(kept.c_str());
        // An empty selection at the end puts the caret behind the last kept character.
        edit->SetSel(static_cast<long>(kept.size()), static_cast<long>(kept.size()));
    }
    // Judged on the filtered name, so a box emptied by the filter cannot be saved.
    if (m_pAcceptBtn != nullptr)
        m_pAcceptBtn->SetEnabled(!GetName().empty());
}

void CChangeUserNameWnd::SaveName() {
    // Removes the text of an earlier attempt, so an old error does not stand beside a new request.
    ShowError(L"");
    const std::wstring name = GetName();
    // Checked before the button is disabled, so a name that is too long leaves it ready for the
    // next attempt.
    if (WideToAnsi(name).size() > kMaxNameBytes) {
        ShowError(GetLangString("NameLenthLimit", L"长度限制20字符以内"));
        return;
    }
    // Stays disabled until a refusal comes back, which keeps a second click from sending the name
    // twice.
    if (m_pAcceptBtn != nullptr)
        m_pAcceptBtn->SetEnabled(false);

    std::shared_ptr<const LoginUserInfo> user = gdata::GlobalData::getInstance().getLoginInfo();
    Json::Value body;
    body["Name"] = WideToUtf8(name);
    // The handler captures this copy instead of the window pointer, because the window may be
    // destroyed before the reply arrives.
    std::shared_ptr<ReplyTarget> target = m_replyTarget;
    auto onReply = [target, name](int status, const Json::Value& reply, const std::wstring&) {
        int code = 0;
        const bool answered = ReadReplyCode(status, reply, "changeName", code);
        // The backend has the new name whether or not the window is still open.
        if (answered && code == 0)
            gdata::GlobalData::getInstance().setUserName(name);
        if (!target->HasWindow()) {
            LOGI << "change-name reply " << status << " after its window closed: dropped";
            return;
        }
        if (answered && code == 0) {
            target->Post(WM_DIALOG_REPLY_STEP, kNameAccepted);
            return;
        }
        // Posted for a refusal by the backend and for a failed request alike, since the button has
        // to come back in both cases. The branches below choose only the text.
        target->Post(WM_DIALOG_REPLY_STEP, kNameRefused);
        if (answered) {
            target->PostText(ErrorCodeText(code, ReplyMessage(reply)));
        } else if (status == 502 || status == 504) {
            // Both gateway statuses share the timeout text; other failures without a reply code
            // get the general connection text.
            target->PostText(GetLangString("ErrorCode504", L"504:网络请求超时，请稍后重试"));
        } else {
            target->PostText(GetLangString("ChangeUserNameFail", L"网络连接失败: 未知错误"));
        }
    };
    // Without login information the request goes out with an empty token.
    PostAsynJson(GetDefaultEndpoints().CapiBaseUrl, L"v22/user/changeName", user ? user->Token : L"", body,
                 onReply, NowEpochMs());
}
