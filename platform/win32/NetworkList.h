#pragma once
// The Network List Manager: the machine's network connections, one per adapter that is
// connected (it has an IPv4 address or a default route, win32/NetworkFacts.h), each with
// its adapter id and whether it reaches the Internet (its adapter carries a default
// route). Made with CoCreateInstance(CLSID_NetworkListManager) on a thread that initialised
// COM; the connection list is taken when GetNetworkConnections is called. Objects are
// reference-counted and may be used on any thread.

#include "win32/Com.h"

using VARIANT_BOOL = short;
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

struct INetworkConnection : IUnknown {
    virtual HRESULT get_IsConnectedToInternet(VARIANT_BOOL* connected) = 0;
    virtual HRESULT get_IsConnected(VARIANT_BOOL* connected) = 0;
    virtual HRESULT GetAdapterId(GUID* adapterId) = 0;

protected:
    ~INetworkConnection() = default;
};

struct IEnumNetworkConnections : IUnknown {
    // Up to `count` connections, each with a reference the caller releases: S_OK when all
    // were given, S_FALSE when fewer (`*fetched` tells how many; it may be null for one).
    virtual HRESULT Next(ULONG count, INetworkConnection** connections, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;

protected:
    ~IEnumNetworkConnections() = default;
};

struct INetworkListManager : IUnknown {
    virtual HRESULT GetNetworkConnections(IEnumNetworkConnections** connections) = 0;
    virtual HRESULT get_IsConnectedToInternet(VARIANT_BOOL* connected) = 0;
    virtual HRESULT get_IsConnected(VARIANT_BOOL* connected) = 0;

protected:
    ~INetworkListManager() = default;
};

extern const CLSID CLSID_NetworkListManager;
extern const IID IID_INetworkListManager;
extern const IID IID_IEnumNetworkConnections;
extern const IID IID_INetworkConnection;

namespace win32::detail {
// CoCreateInstance's maker of the class.
HRESULT CreateNetworkListManager(REFIID iid, void** object);
}  // namespace win32::detail
