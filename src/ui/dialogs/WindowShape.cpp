#include "ui/dialogs/WindowShape.h"

#include "core/SystemHelpers.h"
#include "core/WindowScaling.h"
#include "duilib/DPI.h"

namespace {
constexpr int kWindowsXpClass = 2;
}  // namespace

void ApplyScalingRule(DuiLib::CPaintManagerUI& paintManager) {
    if (GetWinVersionClass() == kWindowsXpClass) {
        return;
    }
    paintManager.SetDPI(ScaledWindowDpi(DuiLib::CDPI::GetMainMonitorDPI()));
}

void PointSkinsAtProgramFolder() {
    DuiLib::CPaintManagerUI::SetCurrentPath(DuiLib::CPaintManagerUI::GetInstancePath().c_str());
}
