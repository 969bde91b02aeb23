#pragma once
// CHorizontalLayoutUI: places its children left to right. A child with a fixed (or
// estimated) width keeps it; the others share what is left. Heights fill the layout
// unless fixed. Window thread only.

#include "duilib/Container.h"

namespace DuiLib {

class CHorizontalLayoutUI : public CContainerUI {
public:
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR name) override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
};

}  // namespace DuiLib
