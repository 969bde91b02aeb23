/*
 * Works out where a text's links lie and turns a press and release over them into a "link"
 * notification. The markup is parsed afresh on each query, so counts, addresses and areas follow
 * the current text with no cache to refresh. DoEvent asks HitTestLink, which tests the area from
 * GetLinkRect for one index after another; pressed_ carries a press on a link over to the release.
 */
#include "duilib/Text.h"

#include <cwchar>

#include "duilib/Markup.h"
#include "duilib/Notify.h"
#include "duilib/PaintManager.h"

namespace DuiLib {

CTextUI::CTextUI() {
    SetShowHtml(true);
    SetTextStyle(DT_WORDBREAK);
}

LPCTSTR CTextUI::GetClass() const {
    return L"TextUI";
}

LPVOID CTextUI::GetInterface(LPCTSTR name) {
    if (name != nullptr && std::wcscmp(name, L"Text") == 0) {
        return this;
    }
    return CLabelUI::GetInterface(name);
}

int CTextUI::GetLinkCount() const {
    return IsShowHtml() ? static_cast<int>(ParseMarkup(GetText()).links.size()) : 0;
}

std::wstring CTextUI::GetLinkContent(int index) const {
    if (!IsShowHtml()) {
        return L"";
    }
    ParsedMarkup parsed = ParseMarkup(GetText());
    if (index < 0 || index >= static_cast<int>(parsed.links.size())) {
        return L"";
    }
    return parsed.links[index].url;
}

RECT CTextUI::GetLinkRect(int index) const {
    RECT rc;
    if (!IsShowHtml() || manager_ == nullptr) {
        return rc;
    }
    ParsedMarkup parsed = ParseMarkup(GetText());
    if (index < 0 || index >= static_cast<int>(parsed.links.size())) {
        return rc;
    }
    const MarkupLink& link = parsed.links[index];
    int line = 0;
    int column = 0;
    for (size_t i = 0; i < link.start && i < parsed.plainText.size(); ++i) {
        if (parsed.plainText[i] == L'\n') {
            ++line;
            column = 0;
        } else {
            ++column;
        }
    }
    int advance = manager_->GetFontAdvance(GetFont());
    int height = manager_->GetFontHeight(GetFont());
    RECT padding = GetTextPadding();
    rc.left = GetPos().left + padding.left + column * advance;
    rc.top = GetPos().top + padding.top + line * height;
    rc.right = rc.left + static_cast<int>(link.length) * advance;
    rc.bottom = rc.top + height;
    return rc;
}

int CTextUI::HitTestLink(POINT pt) const {
    for (int i = 0; i < GetLinkCount(); ++i) {
        if (PointInRect(GetLinkRect(i), pt)) {
            return i;
        }
    }
    return -1;
}

void CTextUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_DBLCLICK:
            // A press on a link is kept from CLabelUI, and so is the release that follows it,
            // wherever that lands.
            pressed_ = HitTestLink(event.ptMouse) >= 0;
            if (pressed_) {
                return;
            }
            break;
        case UIEVENT_BUTTONUP:
            if (pressed_) {
                pressed_ = false;
                // The release is tested anew, so the link reported is the one under the release,
                // not the one pressed. Off the links, or on a disabled control, the release is
                // swallowed without a notification.
                int link = HitTestLink(event.ptMouse);
                if (link >= 0 && IsEnabled() && manager_ != nullptr) {
                    TNotifyUI msg;
                    msg.sType = DUI_MSGTYPE_LINK;
                    msg.pSender = this;
                    msg.ptMouse = event.ptMouse;
                    msg.wParam = static_cast<WPARAM>(link);
                    manager_->SendNotify(msg);
                }
                return;
            }
            break;
        default:
            break;
    }
    CLabelUI::DoEvent(event);
}

}  // namespace DuiLib
