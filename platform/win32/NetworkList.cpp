/*
 * Implements three reference-counted COM objects over the adapters of win32::facts.
 * CreateNetworkListManager makes a ListManager; its GetNetworkConnections copies the connected
 * adapters into a Connections enumerator, whose Next wraps each one in a new Connection.
 * Enumerator and connections therefore keep describing the moment of that call, while the
 * manager's own two questions read the facts afresh. An object starts with one reference and
 * deletes itself when the last is released.
 */
#include "win32/NetworkList.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "win32/NetworkFacts.h"

const CLSID CLSID_NetworkListManager = {
    0xDCB00C01, 0x570F, 0x4A9B, {0x8D, 0x69, 0x19, 0x9F, 0xDB, 0xA5, 0x72, 0x3B}};
const IID IID_INetworkListManager = {
    0xDCB00000, 0x570F, 0x4A9B, {0x8D, 0x69, 0x19, 0x9F, 0xDB, 0xA5, 0x72, 0x3B}};
const IID IID_IEnumNetworkConnections = {
    0xDCB00006, 0x570F, 0x4A9B, {0x8D, 0x69, 0x19, 0x9F, 0xDB, 0xA5, 0x72, 0x3B}};
const IID IID_INetworkConnection = {
    0xDCB00005, 0x570F, 0x4A9B, {0x8D, 0x69, 0x19, 0x9F, 0xDB, 0xA5, 0x72, 0x3B}};

namespace {

using win32::facts::NetworkAdapter;

// IUnknown for an object that answers one interface besides IUnknown.
template <typename Interface>
class Counted : public Interface {
public:
    // Keeps a reference to the id, not a copy, so the argument must outlive the object; the
    // classes below pass namespace-scope constants.
    explicit Counted(const IID& iid) : iid_(iid) {}
    // Release deletes through this class, so a virtual destructor is needed to destroy the members
    // of the derived classes.
    virtual ~Counted() = default;

    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == iid_) {
            AddRef();
            *object = static_cast<Interface*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        // The result of the atomic decrement is kept in a local: another thread may change the
        // counter right after, and after the delete the member no longer exists.
        ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

private:
    const IID& iid_;
    std::atomic<ULONG> references_{1};
};

// VARIANT_TRUE is -1, so a bool converted directly, which gives 1, would not compare equal to it.
HRESULT Answer(VARIANT_BOOL* out, bool value) {
    if (out == nullptr)
        return E_POINTER;
    *out = value ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

bool IsConnected(const NetworkAdapter& adapter) {
    return !adapter.ipv4.empty() || adapter.internet;
}

class Connection : public Counted<INetworkConnection> {
public:
    explicit Connection(NetworkAdapter adapter)
        : Counted(IID_INetworkConnection), adapter_(std::move(adapter)) {}
    HRESULT get_IsConnectedToInternet(VARIANT_BOOL* connected) override {
        return Answer(connected, adapter_.internet);
    }
    // ListManager drops unconnected adapters before a Connection is made, so the answer is
    // constant.
    HRESULT get_IsConnected(VARIANT_BOOL* connected) override { return Answer(connected, true); }
    HRESULT GetAdapterId(GUID* adapterId) override {
        if (adapterId == nullptr)
            return E_POINTER;
        *adapterId = adapter_.guid;
        return S_OK;
    }

private:
    NetworkAdapter adapter_;
};

class Connections : public Counted<IEnumNetworkConnections> {
public:
    explicit Connections(std::vector<NetworkAdapter> adapters)
        : Counted(IID_IEnumNetworkConnections), adapters_(std::move(adapters)) {}
    // Continues where the last call stopped. With 3 adapters, Next(2) gives 2 and S_OK, then 1 and
    // S_FALSE, then 0 and S_FALSE. Slots beyond the number given are not written.
    HRESULT Next(ULONG count, INetworkConnection** connections, ULONG* fetched) override {
        if (connections == nullptr || (fetched == nullptr && count != 1))
            return E_POINTER;
        ULONG given = 0;
        for (; given < count && next_ < adapters_.size(); ++given, ++next_)
            connections[given] = new Connection(adapters_[next_]);
        if (fetched != nullptr)
            *fetched = given;
        return given == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override {
        // next_ does not pass the end, so this cannot wrap. With 3 adapters and next_ at 2,
        // Skip(5) moves to 3 and returns S_FALSE.
        size_t left = adapters_.size() - next_;
        next_ += std::min<size_t>(count, left);
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override {
        next_ = 0;
        return S_OK;
    }

private:
    std::vector<NetworkAdapter> adapters_;
    size_t next_ = 0;
};

class ListManager : public Counted<INetworkListManager> {
public:
    ListManager() : Counted(IID_INetworkListManager) {}
    HRESULT GetNetworkConnections(IEnumNetworkConnections** connections) override {
        if (connections == nullptr)
            return E_POINTER;
        std::vector<NetworkAdapter> connected;
        // The returned vector lives until the loop ends and belongs to nobody else, so its
        // elements can be moved out.
        for (NetworkAdapter& adapter : win32::facts::NetworkAdapters())
            if (IsConnected(adapter))
                connected.push_back(std::move(adapter));
        *connections = new Connections(std::move(connected));
        return S_OK;
    }
    HRESULT get_IsConnectedToInternet(VARIANT_BOOL* connected) override {
        std::vector<NetworkAdapter> adapters = win32::facts::NetworkAdapters();
        return Answer(connected, std::any_of(adapters.begin(), adapters.end(),
                                             [](const NetworkAdapter& a) { return a.internet; }));
    }
    HRESULT get_IsConnected(VARIANT_BOOL* connected) override {
        std::vector<NetworkAdapter> adapters = win32::facts::NetworkAdapters();
        return Answer(connected, std::any_of(adapters.begin(), adapters.end(), IsConnected));
    }
};

}  // namespace

namespace win32::detail {

HRESULT CreateNetworkListManager(REFIID iid, void** object) {
    auto* manager = new ListManager();
    // On success this adds the caller's reference, and the Release below drops the one from
    // construction. On refusal that Release deletes the manager.
    HRESULT result = manager->QueryInterface(iid, object);
    manager->Release();
    return result;
}

}  // namespace win32::detail
