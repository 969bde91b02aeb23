#pragma once
// The screen model: monitors with their work areas and DPI, the cursor position, and the
// device context stand-in. Thread-safe. Default: one primary monitor of 1920x1080 at 96 dpi
// whose work area leaves 40 pixels at the bottom for the task bar (0, 0, 1920, 1040).
// Tests set other screens through win32/testing/ScreenSetup.h.

#include "win32/Types.h"

// The monitor with the largest overlap; otherwise by `flags` (MONITOR_DEFAULTTONULL,
// MONITOR_DEFAULTTOPRIMARY, MONITOR_DEFAULTTONEAREST).
HMONITOR MonitorFromWindow(HWND window, DWORD flags);
HMONITOR MonitorFromRect(const RECT* rect, DWORD flags);
HMONITOR MonitorFromPoint(POINT point, DWORD flags);
BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info);

// SM_CXSCREEN / SM_CYSCREEN (primary monitor), SM_*VIRTUALSCREEN, SM_CMONITORS; 0 otherwise.
int GetSystemMetrics(int index);
// SPI_GETWORKAREA (primary work area into *(RECT*)param); FALSE for anything else.
BOOL SystemParametersInfoW(UINT action, UINT uiParam, PVOID param, UINT winIni);

BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);

// DPI: the primary monitor's for the system, the window's monitor for a window.
UINT GetDpiForSystem();
UINT GetDpiForWindow(HWND window);
HRESULT GetDpiForMonitor(HMONITOR monitor, MONITOR_DPI_TYPE type, UINT* dpiX, UINT* dpiY);

// A screen device context: a token for measuring; LOGPIXELSX / LOGPIXELSY give the system DPI.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
int GetDeviceCaps(HDC dc, int index);
