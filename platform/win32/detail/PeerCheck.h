#pragma once
// Internal to the win32 stand-in: the switch by which a test makes the window sockets take
// every peer for another user's (win32/testing/CrossProcess.h).

namespace win32::detail {

void SetForeignPeersSimulated(bool foreign);

}  // namespace win32::detail
