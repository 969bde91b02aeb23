// The subtitle windows of the main window: the meeting window's moves (2625-2722) and the
// new subtitle line (2724). None of these messages carries a payload; this build does not
// show subtitle windows from the main window yet.

#include "ui/main/FrameWnd.h"

void CFrameWnd::HandleSubtitleFrameMessage(UINT, WPARAM, LPARAM) {}

void CFrameWnd::HandleSubtitleLineMessage(UINT, WPARAM, LPARAM) {}
