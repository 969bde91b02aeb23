#pragma once
// Readers for the value texts of skin attributes: colours ("#AARRGGBB", "0xRRGGBB",
// decimal), rectangles ("l,t,r,b"), sizes ("cx,cy"), booleans ("true"/"false") and
// integers. Malformed text reads as zero (false), as the skins' authors expect; nothing
// throws. Pure functions, any thread.

#include <string>

#include "duilib/Defs.h"

namespace DuiLib {

DWORD ParseColor(LPCTSTR value);
RECT ParseRect(LPCTSTR value);
SIZE ParseSize(LPCTSTR value);
bool ParseBool(LPCTSTR value);
int ParseInt(LPCTSTR value);

// Formats the same shapes back ("l,t,r,b", "#AARRGGBB").
std::wstring FormatRect(const RECT& rc);
std::wstring FormatColor(DWORD color);

}  // namespace DuiLib
