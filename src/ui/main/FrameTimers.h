#pragma once
// The main window's timer identifiers, all on its own handle; they end with the window.

#include "win32/Types.h"

constexpr UINT_PTR kCollectTimer = 7102;         // 500 ms: the participant status report
constexpr UINT_PTR kRefreshTokenTimer = 7104;    // the contact token's lifetime: refresh it
constexpr UINT_PTR kJoinAfterLeaveTimer = 7110;  // 1000 ms, once: the join that waited for a meeting's end
constexpr UINT_PTR kNetQualityTimer = 7111;      // 10000 ms in a meeting: the connection quality
// The close that waits for the engine's log-out or the meeting's end happens anyway when
// this one fires (the setting "Session.CloseWaitSeconds").
constexpr UINT_PTR kCloseFallbackTimer = 7112;
constexpr UINT_PTR kScheduleRefreshTimer = 7113;  // 1500 ms, once: the schedule page after a meeting starts or ends
