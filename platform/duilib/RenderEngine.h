#pragma once
// CRenderEngine: text measurement. Nothing is drawn in this build; sizes are
// deterministic so layout rules can be tested: a font of the window's font table of
// height h (pixels at the window's DPI) advances every character by (h + 1) / 2 and a
// line is h high. An unknown font index measures with the default font. Window thread.

#include <string>

#include "duilib/Defs.h"

namespace DuiLib {

class CPaintManagerUI;

class CRenderEngine {
public:
    // The size of a plain text in a font; a line break starts a new line unless the
    // style has DT_SINGLELINE.
    static SIZE GetTextSize(HDC hDC, CPaintManagerUI* manager, LPCTSTR text, int font, UINT style);
    // Draws nothing; with DT_CALCRECT it sets rc's right and bottom to the text's extent.
    static void DrawText(HDC hDC, CPaintManagerUI* manager, RECT& rc, LPCTSTR text, DWORD color, int font,
                         UINT style);
    // The same for markup text: measured as the text it shows.
    static void DrawHtmlText(HDC hDC, CPaintManagerUI* manager, RECT& rc, LPCTSTR text, DWORD color, int font,
                             UINT style);
};

}  // namespace DuiLib
