/*
 * Estimates text extents from two per-font numbers, the line height and the character advance,
 * without touching the device context. Plain text goes straight to Measure, while markup is first
 * reduced to its shown text and then takes the plain path. The drawing calls act only when
 * DT_CALCRECT is set and otherwise leave the rectangle alone.
 */
#include "duilib/RenderEngine.h"

#include <algorithm>

#include "duilib/Markup.h"
#include "duilib/PaintManager.h"

namespace DuiLib {

namespace {

SIZE Measure(CPaintManagerUI* manager, const std::wstring& text, int font, UINT style) {
    int height = manager != nullptr ? manager->GetFontHeight(font) : 12;
    int advance = manager != nullptr ? manager->GetFontAdvance(font) : 6;
    SIZE size;
    if (text.empty()) {
        size.cy = height;
        return size;
    }
    long widest = 0;
    long line = 0;
    long lines = 1;
    for (wchar_t ch : text) {
        // With DT_SINGLELINE a line feed adds neither a line nor width. Without a manager, "ab\nc"
        // measures 12 by 24: two lines of 12, the wider one 2 * 6.
        if (ch == L'\n' && (style & DT_SINGLELINE) == 0) {
            widest = std::max(widest, line);
            line = 0;
            ++lines;
        } else if (ch != L'\r' && ch != L'\n') {
            line += advance;
        }
    }
    // The last line has no line feed after it, so it is compared here.
    size.cx = std::max(widest, line);
    size.cy = lines * height;
    return size;
}

}  // namespace

SIZE CRenderEngine::GetTextSize(HDC hDC, CPaintManagerUI* manager, LPCTSTR text, int font, UINT style) {
    (void)hDC;
    return Measure(manager, text != nullptr ? text : L"", font, style);
}

void CRenderEngine::DrawText(HDC hDC, CPaintManagerUI* manager, RECT& rc, LPCTSTR text, DWORD color, int font,
                             UINT style) {
    (void)hDC;
    (void)color;
    if ((style & DT_CALCRECT) == 0) {
        return;
    }
    SIZE size = Measure(manager, text != nullptr ? text : L"", font, style);
    rc.right = rc.left + size.cx;
    rc.bottom = rc.top + size.cy;
}

void CRenderEngine::DrawHtmlText(HDC hDC, CPaintManagerUI* manager, RECT& rc, LPCTSTR text, DWORD color,
                                 int font, UINT style) {
    std::wstring plain = ParseMarkup(text != nullptr ? text : L"").plainText;
    DrawText(hDC, manager, rc, plain.c_str(), color, font, style);
}

}  // namespace DuiLib
