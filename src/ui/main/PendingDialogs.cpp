// Openers of the windows that are not part of this build yet.
#include "ui/main/FrameWnd.h"

void CFrameWnd::ShowSettingMenu(DuiLib::CControlUI*) {}
void CFrameWnd::ShowPreMeetingSetting() {}
UINT CFrameWnd::ShowNetworkDetectionTool() {
    return 0;
}
void CFrameWnd::CloseNetworkDetectionTool() {}
void CFrameWnd::showFeedback() {}
void CFrameWnd::CloseSignInPrompt() {}
