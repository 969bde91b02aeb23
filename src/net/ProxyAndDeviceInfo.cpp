#include "net/ProxyAndDeviceInfo.h"

#include <json/value.h>

#include <stdexcept>

#include "core/Log.h"
#include "core/SystemHelpers.h"
#include "core/Text.h"
#include "core/Version.h"
#include "db/dbhelper.h"

namespace {

struct StoredProxy {
    bool exists = false;
    int enable = 0;
    std::string host, port, userName, password;  // code page 936, as stored
};

StoredProxy ReadStoredProxy() {
    StoredProxy proxy;
    proxy.exists = dbhelper::GetInstance().GetHttpProxy(proxy.enable, proxy.host, proxy.port, proxy.userName,
                                                        proxy.password);
    return proxy;
}

}  // namespace

ProxySettings GetProxySettings() {
    ProxySettings settings;
    StoredProxy stored = ReadStoredProxy();
    if (!stored.exists)
        return settings;
    settings.enabled = stored.enable != 0;
    settings.host = AnsiToWide(stored.host);
    settings.port = AnsiToWide(stored.port);
    settings.userName = AnsiToWide(stored.userName);
    settings.password = AnsiToWide(stored.password);
    return settings;
}

std::wstring GetDeviceInfoJson() {
    StoredProxy stored = ReadStoredProxy();
    Json::Value info(Json::objectValue);
    info["AppVersion"] = kAppVersion;
    info["Device"] = 0;
    info["Network"] = stored.exists ? Json::Value(stored.enable) : Json::Value(false);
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
