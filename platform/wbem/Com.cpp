/*
 * Emulates a small part of COM inside the process: a per-thread count gates security setup and
 * object creation, creation goes through wbem::CreateClass, and the helpers below manage strings
 * and variants. A thread must call CoInitializeEx before CoInitializeSecurity or CoCreateInstance,
 * since both fail while its count is zero. The security flag, unlike the count, is shared by all
 * threads.
 */
#include "wbem/Com.h"

#include <atomic>
#include <cstring>
#include <cwchar>

#include "wbem/WbemClasses.h"

namespace {

struct ThreadApartment {
    int count = 0;
    DWORD model = 0;
};
thread_local ThreadApartment t_apartment;
std::atomic<bool> g_securityInitialised{false};

}  // namespace

// The stand-in's own identifiers: only their identity matters.
const IID IID_IUnknown = {0x5754a000, 0x0001, 0x0000, {0, 0, 0, 0, 0, 0, 0, 1}};

bool operator==(const GUID& left, const GUID& right) {
    return std::memcmp(&left, &right, sizeof(GUID)) == 0;
}

HRESULT CoInitializeEx(LPVOID, DWORD coInit) {
    if (t_apartment.count > 0 && t_apartment.model != coInit)
        return RPC_E_CHANGED_MODE;
    // Reached with a count of zero or an equal model, so a thread that has balanced its calls may
    // pick the other model.
    t_apartment.model = coInit;
    return t_apartment.count++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    if (t_apartment.count > 0)
        --t_apartment.count;
}

HRESULT CoInitializeSecurity(PVOID, LONG, PVOID, PVOID, DWORD, DWORD, PVOID, DWORD, PVOID) {
    if (t_apartment.count == 0)
        return CO_E_NOTINITIALIZED;
    return g_securityInitialised.exchange(true) ? RPC_E_TOO_LATE : S_OK;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD, REFIID iid, LPVOID* object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (t_apartment.count == 0)
        return CO_E_NOTINITIALIZED;
    if (outer)
        return E_INVALIDARG;
    IUnknown* created = wbem::CreateClass(clsid);
    if (!created)
        return REGDB_E_CLASSNOTREG;
    HRESULT hr = created->QueryInterface(iid, object);
    // Drops the creation reference: after a successful QueryInterface the caller's reference
    // remains, and after a failed one the object is destroyed here.
    created->Release();
    return hr;
}

HRESULT CoSetProxyBlanket(IUnknown* proxy, DWORD, DWORD, wchar_t*, DWORD, DWORD, PVOID, DWORD) {
    return proxy ? S_OK : E_INVALIDARG;
}

BSTR SysAllocString(const wchar_t* text) {
    if (!text)
        return nullptr;
    size_t length = std::wcslen(text);
    // One extra slot holds the length and one the terminating NUL: L"WQL" takes five, with 3 in
    // block[0], and the caller gets the address of the W.
    auto* block = new wchar_t[length + 2];
    block[0] = static_cast<wchar_t>(length);
    std::wmemcpy(block + 1, text, length + 1);
    return block + 1;
}

void SysFreeString(BSTR text) {
    if (text)
        delete[](text - 1);
}

UINT SysStringLen(BSTR text) {
    return text ? static_cast<UINT>(text[-1]) : 0;
}

void VariantInit(VARIANT* value) {
    value->vt = VT_EMPTY;
    value->bstrVal = nullptr;
}

HRESULT VariantClear(VARIANT* value) {
    if (!value)
        return E_INVALIDARG;
    if (value->vt == VT_BSTR)
        SysFreeString(value->bstrVal);
    VariantInit(value);
    return S_OK;
}
