#pragma once
// Windows across processes, for the single-instance hand-over: FindWindowW by class (and
// title) finds a top-level window of the user's other processes, and IsWindow,
// PostMessageW, SendMessageW, SendMessageTimeoutW (WM_COPYDATA travels with its bytes),
// ShowWindow and SetForegroundWindow act on it, as they do across processes on the real
// system. Only messages whose parameters hold no pointer travel: WM_NULL, WM_CLOSE and
// WM_COPYDATA (with its bytes); the serving side refuses any other (ERROR_ACCESS_DENIED).
//
// Each sharing process listens on a Unix socket <runtime folder>/windows/<pid>.sock (the
// runtime folder is the user's, 0700) and answers one request per connection on a thread of
// its own. Both ends check the peer's user id (SO_PEERCRED) and refuse another user's. The
// calls reach the window on the thread that owns it, inside whatever loop that thread runs
// (ShowWindow and SetForegroundWindow through a message-only window of the sharing thread),
// so a send keeps the time-out semantics of SendMessageTimeoutW: a message the window has
// not started when the time is up is withdrawn, and the sender gets 0. The other calls give
// up after half a second, a look-up after 300 ms per process, and a send without time-out
// after five seconds.

namespace win32 {

// Installs the cross-process look-up (win32/RemoteWindows.h) and starts serving this
// process's windows to others. Call once on the thread that owns the windows. False when
// this process's windows cannot be served (its own look-ups still work).
bool ShareWindowsAcrossProcesses();

// Stops both again and removes the socket; same thread. Nothing happens when not sharing.
void StopSharingWindows();

}  // namespace win32
