#include "net/ProxyAndDeviceInfo.h"

#include <json/value.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "core/Log.h"
#include "core/SystemHelpers.h"
#include "core/Text.h"
#include "core/Version.h"
#include "db/dbhelper.h"

namespace {

// The stored proxy row as the record users apply, and whether a row exists at all.
struct StoredProxy {
    bool exists = false;
    int enable = 0;
    ProxySettings settings;
};

StoredProxy ReadStoredProxy(dbhelper& store) {
    StoredProxy proxy;
    std::string host, port, userName, password;  // code page 936, as stored
    proxy.exists = store.GetHttpProxy(proxy.enable, host, port, userName, password);
    if (!proxy.exists)
        return proxy;
    proxy.settings.enabled = proxy.enable != 0;
    proxy.settings.host = AnsiToWide(host);
    proxy.settings.port = AnsiToWide(port);
    proxy.settings.userName = AnsiToWide(userName);
    proxy.settings.password = AnsiToWide(password);
    return proxy;
}

// The row as last read from the process-wide store, kept until the store's proxy revision
// moves on (a save through the store, or the database opened or closed), so that a request
// reads the database only after a change. Safe on every thread.
class ProxyCache {
public:
    std::shared_ptr<const StoredProxy> Get() {
        dbhelper& store = dbhelper::GetInstance();
        // Taken before the row is read: a change after it moves the revision again.
        const std::uint64_t revision = store.proxyRevision();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (kept_ && revision_ == revision)
                return kept_;
        }
        auto fresh = std::make_shared<const StoredProxy>(ReadStoredProxy(store));
        std::lock_guard<std::mutex> lock(mutex_);
        kept_ = fresh;
        revision_ = revision;
        return fresh;
    }

private:
    std::mutex mutex_;
    std::shared_ptr<const StoredProxy> kept_;
    std::uint64_t revision_ = 0;
};

std::shared_ptr<const StoredProxy> CurrentStoredProxy() {
    static auto* cache = new ProxyCache;  // request threads may still ask while the process exits
    return cache->Get();
}

}  // namespace

ProxySettings GetProxySettings() {
    return CurrentStoredProxy()->settings;
}

std::wstring GetDeviceInfoJson() {
    const std::shared_ptr<const StoredProxy> stored = CurrentStoredProxy();
    Json::Value info(Json::objectValue);
    info["AppVersion"] = kAppVersion;
    info["Device"] = 0;
    info["Network"] = stored->exists ? Json::Value(stored->enable) : Json::Value(false);
    try {
        // JSON text is UTF-8.
        info["OSVersion"] = WideToUtf8(GetOsName());
        info["UUID"] = GetMachineGuid();
        return Utf8ToWide(JsonToString(info));
    } catch (const std::exception& error) {
        LOGE << "device information not convertible: " << error.what();
        return std::wstring();
    }
}
