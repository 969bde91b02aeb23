/*
 * Sets the window library's current path to its instance path.
 */
#include "ui/dialogs/WindowShape.h"

void PointSkinsAtProgramFolder() {
    DuiLib::CPaintManagerUI::SetCurrentPath(DuiLib::CPaintManagerUI::GetInstancePath().c_str());
}
