// The window half of CPaintManagerUI: client size, DPI, control timers, and the
// translation of window messages into control events.

#include "duilib/Container.h"
#include "duilib/Control.h"
#include "duilib/PaintManager.h"

namespace DuiLib {

HDC CPaintManagerUI::GetPaintDC() const {
    return nullptr;
}

SIZE CPaintManagerUI::GetClientSize() const {
    return GetInitSize();
}

void CPaintManagerUI::SetInitSize(int cx, int cy) {
    initSize_.cx = cx;
    initSize_.cy = cy;
}

void CPaintManagerUI::SetDPI(int dpi) {
    dpi_.SetScale(dpi);
    ResetDPIAssets();
}

void CPaintManagerUI::ResetDPIAssets() {
    NeedUpdate();
}

void CPaintManagerUI::UpdateLayout() {
    if (root_ == nullptr || !layoutNeeded_) {
        return;
    }
    layoutNeeded_ = false;
    SIZE client = GetClientSize();
    RECT rc;
    rc.right = client.cx;
    rc.bottom = client.cy;
    root_->SetPos(rc, false);
}

bool CPaintManagerUI::SetTimer(CControlUI*, UINT, UINT) {
    return false;
}
bool CPaintManagerUI::KillTimer(CControlUI*, UINT) {
    return false;
}
void CPaintManagerUI::KillTimer(CControlUI*) {}
void CPaintManagerUI::RemoveAllTimers() {
    timers_.clear();
}

bool CPaintManagerUI::MessageHandler(UINT, WPARAM, LPARAM, LRESULT&) {
    return false;
}

}  // namespace DuiLib
