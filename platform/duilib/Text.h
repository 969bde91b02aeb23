#pragma once
// CTextUI: a label that renders markup by default and whose "{a url}" links the user can
// click: a release over a link raises "link" with the link's index in wParam and the
// point in ptMouse; GetLinkContent gives the link's address. Links lie where the text
// measurement puts them (lines from the top-left corner inside the text padding).
// Window thread only.

#include <vector>

#include "duilib/Label.h"

namespace DuiLib {

class CTextUI : public CLabelUI {
public:
    CTextUI();

    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR name) override;

    int GetLinkCount() const;
    // The address of a link; empty for an index without a link.
    std::wstring GetLinkContent(int index) const;
    // The link's area in client pixels (empty when there is no such link).
    RECT GetLinkRect(int index) const;
    // The index of the link under a client point, -1 for none.
    int HitTestLink(POINT pt) const;

    void DoEvent(TEventUI& event) override;

private:
    bool pressed_ = false;
};

}  // namespace DuiLib
