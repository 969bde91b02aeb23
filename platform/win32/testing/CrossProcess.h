#pragma once
// Test control of the cross-process windows (win32/CrossProcessWindows.h): this process
// takes every peer of its window sockets for another user's, as if the peer-credential
// check saw a foreign user id. Requests from other processes are then refused and their
// windows are not found. Thread-safe; holds until switched off.

namespace win32::testing {

void SimulateForeignPeers(bool foreign);

}  // namespace win32::testing
