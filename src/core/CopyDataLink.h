#pragma once
// The receiving side of the launch-link hand-over between instances: a second start sends
// its link to the running instance's window as WM_COPYDATA. Only a record tagged 1 whose
// byte count is even and between 2 and 8 KiB is accepted; the text is built from exactly
// that many bytes of UTF-16 (up to the first zero), so a short or unterminated buffer is
// never read past its end. Any thread; no state.

#include <string>

#include "win32/Types.h"

constexpr ULONG_PTR kCopyDataLaunchLinkTag = 1;
constexpr DWORD kCopyDataMaxBytes = 8 * 1024;

// The link of a copy-data record, or false (and nothing) for anything else.
bool ReadCopiedLaunchLink(const COPYDATASTRUCT* record, std::wstring& link);

// The same for the lParam of a WM_COPYDATA a window received; a refused record is logged.
bool TakeCopiedLaunchLink(LPARAM lParam, std::wstring& link);

// The record a second instance sends: the link as UTF-16 with its terminator. `storage`
// holds the bytes and must outlive the record.
COPYDATASTRUCT MakeLaunchLinkRecord(const std::wstring& link, std::u16string& storage);
