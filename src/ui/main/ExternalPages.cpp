// Pages the main window opens outside itself: the management platform. This build does not
// open it yet.

#include "ui/main/FrameWnd.h"

void CFrameWnd::DoBtnManagementPlatform() {}
