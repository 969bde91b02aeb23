// The stacking layouts: children one after the other along an axis, fixed extents kept,
// the rest shared out among the children without one.

#include <algorithm>
#include <cwchar>
#include <vector>

#include "duilib/HorizontalLayout.h"
#include "duilib/VerticalLayout.h"

namespace DuiLib {

namespace {

// The lower bound wins when the bounds cross: Clamp(50, 30, 20) gives 30. A child's minimum
// therefore beats a smaller maximum.
int Clamp(int value, int low, int high) {
    return std::max(low, std::min(value, high));
}

// Lets one stacking routine serve both directions. Along is the stacking direction and across the
// other one, so for a vertical stack PadBefore and PadAfter are top and bottom, while PadStart and
// PadEnd are left and right.
struct Axis {
    bool vertical;
    int Along(SIZE size) const { return vertical ? size.cy : size.cx; }
    int Across(SIZE size) const { return vertical ? size.cx : size.cy; }
    int MinAlong(const CControlUI* c) const { return vertical ? c->GetMinHeight() : c->GetMinWidth(); }
    int MaxAlong(const CControlUI* c) const { return vertical ? c->GetMaxHeight() : c->GetMaxWidth(); }
    int MinAcross(const CControlUI* c) const { return vertical ? c->GetMinWidth() : c->GetMinHeight(); }
    int MaxAcross(const CControlUI* c) const { return vertical ? c->GetMaxWidth() : c->GetMaxHeight(); }
    int PadBefore(const RECT& p) const { return vertical ? p.top : p.left; }
    int PadAfter(const RECT& p) const { return vertical ? p.bottom : p.right; }
    int PadStart(const RECT& p) const { return vertical ? p.left : p.top; }
    int PadEnd(const RECT& p) const { return vertical ? p.right : p.bottom; }
};

// Places the items in two passes: the first adds up the fixed extents and counts the items without
// one, the second gives out positions. Returns the length used along the axis, paddings and gaps
// included, which may exceed the space and then becomes the scroll range.
int StackItems(const std::vector<CControlUI*>& items, RECT inner, int childPadding, bool vertical) {
    Axis axis{vertical};
    const int alongSpace = vertical ? inner.bottom - inner.top : inner.right - inner.left;
    const int acrossSpace = vertical ? inner.right - inner.left : inner.bottom - inner.top;
    SIZE available;
    available.cx = inner.right - inner.left;
    available.cy = inner.bottom - inner.top;

    int fixedTotal = 0;
    int adjustable = 0;
    int placed = 0;
    for (CControlUI* item : items) {
        // Both passes must skip the same items. Otherwise the count of adjustable items would not
        // match and the remainder would go to the wrong item or to none.
        if (!item->IsVisible() || item->IsFloat()) {
            continue;
        }
        RECT padding = item->GetPadding();
        int along = axis.Along(item->EstimateSize(available));
        // An estimate of 0 along the axis marks an item that takes a share of the rest. Its
        // minimum is not reserved here.
        if (along == 0) {
            ++adjustable;
        } else {
            fixedTotal += Clamp(along, axis.MinAlong(item), axis.MaxAlong(item));
        }
        fixedTotal += axis.PadBefore(padding) + axis.PadAfter(padding);
        ++placed;
    }
    if (placed > 1) {
        fixedTotal += (placed - 1) * childPadding;
    }
    // Three adjustable items in 110 pixels with gaps of 5 leave 100: the share is 33 and the
    // remainder 1, so they get 33, 33 and 34. When the fixed extents already exceed the space,
    // both numbers are 0.
    int share = adjustable > 0 ? std::max(0, (alongSpace - fixedTotal) / adjustable) : 0;
    int remainder = adjustable > 0 ? std::max(0, alongSpace - fixedTotal - share * adjustable) : 0;

    int cursor = vertical ? inner.top : inner.left;
    int needed = 0;
    int adjustedSoFar = 0;
    bool first = true;
    for (CControlUI* item : items) {
        if (!item->IsVisible() || item->IsFloat()) {
            continue;
        }
        if (!first) {
            cursor += childPadding;
            needed += childPadding;
        }
        first = false;
        RECT padding = item->GetPadding();
        SIZE estimate = item->EstimateSize(available);
        int along = axis.Along(estimate);
        if (along == 0) {
            ++adjustedSoFar;
            along = share + (adjustedSoFar == adjustable ? remainder : 0);
        }
        // Limits are applied after sharing, and the difference is not spread over the others. If
        // the first item above has a minimum of 50, the stack needs 127 of its 110 pixels.
        along = Clamp(along, axis.MinAlong(item), axis.MaxAlong(item));
        int room = acrossSpace - axis.PadStart(padding) - axis.PadEnd(padding);
        int across = axis.Across(estimate);
        // An across estimate of 0 fills the room between the paddings, and a larger one is cut to
        // it. The minimum on the next line can still push the item beyond that room.
        across = across == 0 ? room : std::min(across, room);
        across = Clamp(across, axis.MinAcross(item), axis.MaxAcross(item));

        cursor += axis.PadBefore(padding);
        RECT rc;
        if (vertical) {
            rc.left = inner.left + padding.left;
            rc.right = rc.left + across;
            rc.top = cursor;
            rc.bottom = cursor + along;
        } else {
            rc.top = inner.top + padding.top;
            rc.bottom = rc.top + across;
            rc.left = cursor;
            rc.right = cursor + along;
        }
        item->SetPos(rc, false);
        cursor += along + axis.PadAfter(padding);
        needed += axis.PadBefore(padding) + along + axis.PadAfter(padding);
    }
    return needed;
}

}  // namespace

// Shared by both layouts. The container takes its own position first, since the inner rectangle
// derives from it, then stacks the items, then places the floating ones, which take no part in the
// stack or in the needed length.
void CContainerUI::SetStackedPos(RECT rc, bool needInvalidate, bool vertical) {
    CControlUI::SetPos(rc, needInvalidate);
    RECT inner = InnerRect(GetPos());
    int needed = StackItems(items_, inner, GetChildPadding(), vertical);
    for (CControlUI* item : items_) {
        if (item->IsVisible() && item->IsFloat()) {
            SetFloatChildPos(item);
        }
    }
    RECT inset = GetInset();
    if (CScrollBarUI* bar = vertical ? GetVerticalScrollBar() : GetHorizontalScrollBar()) {
        int visible = vertical ? RectHeight(GetPos()) - inset.top - inset.bottom
                               : RectWidth(GetPos()) - inset.left - inset.right;
        // With 300 needed in a box 200 high and insets of 10 at top and bottom, 180 are visible
        // and the range is 120. When everything fits the difference is zero or negative, and
        // SetScrollRange makes it 0 and brings the position back to 0.
        bar->SetScrollRange(needed - visible);
    }
}

LPCTSTR CVerticalLayoutUI::GetClass() const {
    return L"VerticalLayoutUI";
}

LPVOID CVerticalLayoutUI::GetInterface(LPCTSTR name) {
    if (name != nullptr && std::wcscmp(name, L"VerticalLayout") == 0) {
        return this;
    }
    return CContainerUI::GetInterface(name);
}

void CVerticalLayoutUI::SetPos(RECT rc, bool needInvalidate) {
    // The last argument picks the axis: true stacks from top to bottom, false, as in the
    // horizontal layout, from left to right.
    SetStackedPos(rc, needInvalidate, true);
}

LPCTSTR CHorizontalLayoutUI::GetClass() const {
    return L"HorizontalLayoutUI";
}

LPVOID CHorizontalLayoutUI::GetInterface(LPCTSTR name) {
    if (name != nullptr && std::wcscmp(name, L"HorizontalLayout") == 0) {
        return this;
    }
    return CContainerUI::GetInterface(name);
}

void CHorizontalLayoutUI::SetPos(RECT rc, bool needInvalidate) {
    SetStackedPos(rc, needInvalidate, false);
}

}  // namespace DuiLib
