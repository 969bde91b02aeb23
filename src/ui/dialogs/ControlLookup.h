#pragma once
// Looking a control of a window's layout up by name as the class a window keeps it as
// ("Label", "Button", "Edit", ...): null when the layout has no control of that name or it is
// of another class. Window thread only.

#include "duilib/Control.h"
#include "duilib/PaintManager.h"

template <typename T>
T* FindControlAs(DuiLib::CPaintManagerUI& manager, LPCTSTR name, LPCTSTR interfaceName) {
    DuiLib::CControlUI* control = manager.FindControl(name);
    return control != nullptr ? static_cast<T*>(control->GetInterface(interfaceName)) : nullptr;
}
