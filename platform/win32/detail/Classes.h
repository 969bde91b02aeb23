#pragma once
// Internal to the win32 stand-in: class look-up for window creation.

#include <memory>

#include "win32/Types.h"
#include "win32/detail/WindowTable.h"

namespace win32::detail {

// A registered class by name (case-insensitive) or atom (MAKEINTATOM); null when unknown.
// With the table's mutex held.
std::shared_ptr<const WindowClass> FindClassLocked(LPCWSTR nameOrAtom);

}  // namespace win32::detail
