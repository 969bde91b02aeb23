/*
 * Counts COM initialisations per thread and lets CoCreateInstance make objects only while the
 * calling thread's count is above zero. One class is known, and its creation is passed on to the
 * network list code.
 */
#include "win32/Com.h"

#include "win32/NetworkList.h"
#include "win32/PlatformTrace.h"

namespace {
thread_local int t_comCount = 0;
}

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

HRESULT CoInitialize(void* reserved) {
    return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

HRESULT CoInitializeEx(void*, DWORD) {
    // A nested S_FALSE also raises the count, so it needs its own CoUninitialize.
    return t_comCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    // The count stops at zero, but the call is recorded even then.
    if (t_comCount > 0)
        --t_comCount;
    win32::RecordPlatformCall("CoUninitialize");
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD, REFIID iid, void** object) {
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    if (t_comCount == 0)
        return CO_E_NOTINITIALIZED;
    if (outer != nullptr)
        return CLASS_E_NOAGGREGATION;
    if (clsid == CLSID_NetworkListManager)
        return win32::detail::CreateNetworkListManager(iid, object);
    return REGDB_E_CLASSNOTREG;
}
