#pragma once
// The scaling rule that every window applies in its set-up: the main monitor's DPI turned
// into the DPI the window's layout uses. Stateless; call it on the window's thread.

// factor = dpi / 96; 2.25, 2.75 and 3.25 are raised by 0.25; above 3.5 it is 3.5; the
// result is factor * 96, truncated (216 -> 240, 264 -> 288, 312 -> 336, 480 -> 336).
int ScaledWindowDpi(int monitorDpi);
