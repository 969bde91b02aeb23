// The update flow: the version check after the meeting account has logged in. This build
// does not check for updates yet.

#include "ui/main/FrameWnd.h"

void CFrameWnd::checkUpdate() {}
