#pragma once
// CVerticalLayoutUI: stacks its children top to bottom. A child with a fixed height
// keeps it; the others share what is left. Widths fill the layout unless fixed.
// With a vertical scroll bar the range follows the stacked height. Window thread only.

#include "duilib/Container.h"

namespace DuiLib {

class CVerticalLayoutUI : public CContainerUI {
public:
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR name) override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
};

}  // namespace DuiLib
