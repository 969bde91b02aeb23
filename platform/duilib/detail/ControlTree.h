#pragma once
// Internal to the library: where a control sits in its tree. On the thread that owns the tree.

#include "duilib/Control.h"

namespace DuiLib::detail {

// True when `control` is `ancestor` or lies anywhere below it.
inline bool IsWithin(const CControlUI* control, const CControlUI* ancestor) {
    for (const CControlUI* node = control; node != nullptr; node = node->GetParent()) {
        if (node == ancestor) {
            return true;
        }
    }
    return false;
}

}  // namespace DuiLib::detail
