/*
 * Forwards the foreign-peer switch to the peer check that holds it.
 */
#include "win32/testing/CrossProcess.h"

#include "win32/detail/PeerCheck.h"

namespace win32::testing {

void SimulateForeignPeers(bool foreign) {
    detail::SetForeignPeersSimulated(foreign);
}

}  // namespace win32::testing
