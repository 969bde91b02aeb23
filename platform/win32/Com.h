#pragma once
// COM: initialisation of a thread, reference-counted objects and the creation of the
// classes the stand-in provides (the Network List Manager, win32/NetworkList.h). Nothing
// here needs an apartment; the stand-in counts the initialisations per thread so that
// pairs balance and objects are made only on a thread that initialised COM, and records
// the main thread's release as a life-cycle call (win32/PlatformTrace.h). Objects may be
// used and released on any thread.

#include "win32/Guid.h"
#include "win32/Types.h"

constexpr DWORD COINIT_MULTITHREADED = 0x0;
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_ALL = 0x17;

constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0);

constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

extern const IID IID_IUnknown;

// S_OK for the thread's first initialisation, S_FALSE for a nested one.
HRESULT CoInitialize(void* reserved);
HRESULT CoInitializeEx(void* reserved, DWORD flags);
void CoUninitialize();

// A new object of the class, asked for `iid`: S_OK; CO_E_NOTINITIALIZED on a thread that has
// not initialised COM, REGDB_E_CLASSNOTREG for a class the stand-in lacks,
// CLASS_E_NOAGGREGATION with an outer object, E_NOINTERFACE, E_POINTER.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object);
