/*
 * Finds the maker for a skin tag by walking a fixed table and returns a new control, or null when
 * no row fits. Make gives the classes one common function signature, so the table can hold plain
 * function pointers and another class takes one more row.
 */
#include "duilib/ControlFactory.h"

#include "duilib/Button.h"
#include "duilib/Edit.h"
#include "duilib/GifAnim.h"
#include "duilib/HorizontalLayout.h"
#include "duilib/List.h"
#include "duilib/Option.h"
#include "duilib/Progress.h"
#include "duilib/RichEdit.h"
#include "duilib/TabLayout.h"
#include "duilib/Text.h"
#include "duilib/VerticalLayout.h"

namespace DuiLib {

namespace {

template <typename T>
CControlUI* Make() {
    return new T();
}

struct Entry {
    LPCTSTR tag;
    CControlUI* (*make)();
};

// The search stops at the first match, so a second row with the same tag would never be reached.
const Entry kControls[] = {
    {L"Control", Make<CControlUI>},
    {L"Container", Make<CContainerUI>},
    {L"VerticalLayout", Make<CVerticalLayoutUI>},
    {L"HorizontalLayout", Make<CHorizontalLayoutUI>},
    {L"TabLayout", Make<CTabLayoutUI>},
    {L"Label", Make<CLabelUI>},
    {L"Text", Make<CTextUI>},
    {L"Button", Make<CButtonUI>},
    {L"Option", Make<COptionUI>},
    {L"CheckBox", Make<CCheckBoxUI>},
    {L"Edit", Make<CEditUI>},
    {L"RichEdit", Make<CRichEditUI>},
    {L"List", Make<CListUI>},
    {L"ListContainerElement", Make<CListContainerElementUI>},
    {L"Progress", Make<CProgressUI>},
    {L"GifAnim", Make<CGifAnimUI>},
    {L"ScrollBar", Make<CScrollBarUI>},
};

}  // namespace

CControlUI* CreateBuiltinControl(LPCTSTR tag) {
    for (const Entry& entry : kControls) {
        if (EqualsNoCase(tag, entry.tag)) {
            // The caller owns the new control.
            return entry.make();
        }
    }
    return nullptr;
}

}  // namespace DuiLib
