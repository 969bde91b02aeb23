// The IM channel: the hidden IM page's login and the IM block (2224-2323). This build has
// no IM handling yet: the block's messages only free their payload, and the login is not
// started.

#include "ui/main/BlockPayloads.h"
#include "ui/main/FrameWnd.h"

void CFrameWnd::HandleIMMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    FreeBlockPayload(message, wParam, lParam);
}

void CFrameWnd::loginIM() {}
