#pragma once
// The library's own control classes by skin tag ("Button", "VerticalLayout", ...),
// compared without regard to case. Pure function, any thread.

#include "duilib/Defs.h"

namespace DuiLib {

class CControlUI;

// A new control for a tag the library knows; null for other tags.
CControlUI* CreateBuiltinControl(LPCTSTR tag);

}  // namespace DuiLib
