#include "win32/Com.h"

#include "win32/PlatformTrace.h"

namespace {
thread_local int t_comCount = 0;
}

HRESULT CoInitialize(void* reserved) {
    return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

HRESULT CoInitializeEx(void*, DWORD) {
    return t_comCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    if (t_comCount > 0)
        --t_comCount;
    win32::RecordPlatformCall("CoUninitialize");
}
