#pragma once
// What every secondary window shares: the style it is created with, the program's icon,
// and the opener's first step (skins resolve against the program's folder). The scaling
// rule that opens every InitWindow is core/WindowScaling.h's. Main thread only.

#include "duilib/PaintManager.h"
#include "win32/Types.h"

// WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU
constexpr DWORD kDialogStyle = 0x96C80000;
constexpr DWORD kDialogExStyle = WS_EX_WINDOWEDGE;
// The program's icon resource (CWindowWnd::SetIcon).
constexpr UINT kProgramIconId = 105;

// Points the window library's current path at the program's folder, as every opener does
// right before it creates a window (repeating it is harmless).
void PointSkinsAtProgramFolder();
