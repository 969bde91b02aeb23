#pragma once
// What every secondary window shares: the style it is created with, the program's icon,
// the scaling rule that opens its InitWindow, and the opener's first step (skins resolve
// against the program's folder). Main thread only.

#include "duilib/PaintManager.h"
#include "win32/Types.h"

// WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU
constexpr DWORD kDialogStyle = 0x96C80000;
constexpr DWORD kDialogExStyle = WS_EX_WINDOWEDGE;
// The program's icon resource (CWindowWnd::SetIcon).
constexpr UINT kProgramIconId = 105;

// Unless the system is Windows XP, lays the window out for the main monitor's DPI as the
// scaling rule turns it (ScaledWindowDpi); on XP the paint manager keeps its DPI.
void ApplyScalingRule(DuiLib::CPaintManagerUI& paintManager);

// Points the window library's current path at the program's folder, as every opener does
// right before it creates a window (repeating it is harmless).
void PointSkinsAtProgramFolder();
