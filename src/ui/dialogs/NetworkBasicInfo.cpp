// The network tool's basic facts: the connected network, its name, the intranet and the
// outside address, collected on the basic-information thread.
#include <json/value.h>

#include <algorithm>
#include <exception>
#include <memory>

#include "core/Language.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "core/TimeHelpers.h"
#include "net/HttpRequest.h"
#include "ui/dialogs/NetworkDetectioTool.h"
#include "ui/dialogs/NetworkDetectionPass.h"
#include "win32/Com.h"
#include "win32/IpHelper.h"
#include "win32/NetworkList.h"
#include "win32/Wlan.h"

namespace {

using network_detection::BasicInfo;

// The IP helper's adapter list, asked again with the size it wants while the list grows.
std::unique_ptr<unsigned char[]> AdaptersInfo() {
    // Room for one adapter to begin with. On ERROR_BUFFER_OVERFLOW the call writes the size it
    // needs into this variable, and the next round allocates that much; four rounds bound the loop
    // if the list keeps growing.
    ULONG size = sizeof(IP_ADAPTER_INFO);
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::unique_ptr<unsigned char[]> buffer(new unsigned char[size]);
        DWORD result = GetAdaptersInfo(reinterpret_cast<PIP_ADAPTER_INFO>(buffer.get()), &size);
        if (result == ERROR_SUCCESS)
            return buffer;
        if (result != ERROR_BUFFER_OVERFLOW)
            return nullptr;
    }
    return nullptr;
}

const IP_ADAPTER_INFO* FindAdapter(const unsigned char* buffer, const std::wstring& adapterId) {
    // Walks the linked list inside the buffer, so the returned pointer is valid only while the
    // caller keeps that buffer. An empty id matches no adapter.
    for (auto* adapter = reinterpret_cast<const IP_ADAPTER_INFO*>(buffer); adapter; adapter = adapter->Next)
        if (!adapterId.empty() && AnsiToWide(adapter->AdapterName) == adapterId)
            return adapter;
    return nullptr;
}

int TypeOfAdapter(const unsigned char* adapters, const std::wstring& adapterId) {
    // Gives 1 for wired, 2 for wireless and 0 for everything else, including a failed list and an
    // adapter that is not in it.
    const IP_ADAPTER_INFO* adapter = adapters ? FindAdapter(adapters, adapterId) : nullptr;
    if (adapter == nullptr)
        return 0;
    if (adapter->Type == MIB_IF_TYPE_ETHERNET)
        return 1;
    return adapter->Type == IF_TYPE_IEEE80211 ? 2 : 0;
}

// Wired first, then the other known kinds, then the unknown ones.
int Rank(const NetworkConnectionEntry& entry) {
    // Connections of types 2, 0 and 1 therefore end up in the order 1, 2, 0.
    if (entry.type == 1)
        return 0;
    return entry.type != 0 ? 1 : 2;
}

// An SSID is any 32 bytes: what is no UTF-8 is shown as replacement characters.
std::wstring SsidText(const std::string& ssid) {
    if (ssid.empty())
        return L"-";
    try {
        return Utf8ToWide(ssid);
    } catch (const std::exception& error) {
        LOGE << "CNetworkDetectioTool::GetWifiSsid the SSID cannot be shown: " << error.what();
        return L"-";
    }
}

std::wstring OutsideAddressOf(int status, const Json::Value& reply) {
    // The object test has to come before the member lookup, which JsonCpp does not allow on an
    // array or a plain value. A missing "Data" reads as null and so gives the dash too.
    if (status != 200 || !reply.isObject() || !reply["Data"].isString())
        return L"-";
    try {
        return Utf8ToWide(reply["Data"].asString());
    } catch (const std::exception&) {
        return L"-";
    }
}

}  // namespace

std::vector<NetworkConnectionEntry> CNetworkDetectioTool::GetNetworkConnections() {
    std::vector<NetworkConnectionEntry> entries;
    INetworkListManager* manager = nullptr;
    // Needs COM initialised on the calling thread, which CollectBasicInfo does around this call.
    HRESULT hr = CoCreateInstance(CLSID_NetworkListManager, nullptr, CLSCTX_ALL, IID_INetworkListManager,
                                  reinterpret_cast<void**>(&manager));
    if (FAILED(hr) || manager == nullptr) {
        LOGE << "CNetworkDetectioTool::GetNetworkConnections no network list manager, hr=" << hr;
        return entries;
    }
    IEnumNetworkConnections* connections = nullptr;
    if (SUCCEEDED(manager->GetNetworkConnections(&connections)) && connections != nullptr) {
        INetworkConnection* connection = nullptr;
        ULONG fetched = 0;
        // Fetches one connection at a time; at the end of the list Next returns S_FALSE and the
        // loop stops. Each fetched connection is released at the bottom of the body, whether or
        // not it was kept.
        while (connections->Next(1, &connection, &fetched) == S_OK && fetched == 1) {
            VARIANT_BOOL internet = VARIANT_FALSE;
            GUID adapter;
            // A connection without internet access, or one whose state or adapter cannot be read,
            // is left out.
            if (SUCCEEDED(connection->get_IsConnectedToInternet(&internet)) && internet == VARIANT_TRUE &&
                SUCCEEDED(connection->GetAdapterId(&adapter))) {
                // A GUID in braces takes 38 characters and a terminator, so 40 are enough. The
                // adapter list names its adapters in the same form, which lets FindAdapter compare
                // the two as text.
                wchar_t text[40] = {};
                StringFromGUID2(adapter, text, 40);
                // The type stays 0 until the adapter list is read below, once for all entries.
                entries.push_back({text, 0});
            }
            connection->Release();
        }
        connections->Release();
    }
    manager->Release();

    std::unique_ptr<unsigned char[]> adapters = AdaptersInfo();
    for (NetworkConnectionEntry& entry : entries)
        entry.type = TypeOfAdapter(adapters.get(), entry.adapterId);
    // A stable sort, so connections of equal rank keep the order in which the system listed them
    // and the front one is predictable.
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const NetworkConnectionEntry& a, const NetworkConnectionEntry& b) { return Rank(a) < Rank(b); });
    return entries;
}

std::string CNetworkDetectioTool::GetWifiSsid() {
    std::string ssid;
    HANDLE client = nullptr;
    DWORD version = 0;
    if (WlanOpenHandle(WLAN_API_VERSION_1_0, nullptr, &version, &client) != ERROR_SUCCESS)
        return ssid;
    WLAN_INTERFACE_INFO_LIST* interfaces = nullptr;
    if (WlanEnumInterfaces(client, nullptr, &interfaces) == ERROR_SUCCESS && interfaces != nullptr) {
        for (DWORD i = 0; i < interfaces->dwNumberOfItems; ++i) {
            WLAN_AVAILABLE_NETWORK_LIST* networks = nullptr;
            // An interface that cannot be listed is skipped; the others are still searched.
            if (WlanGetAvailableNetworkList(client, &interfaces->InterfaceInfo[i].InterfaceGuid, 0, nullptr,
                                            &networks) != ERROR_SUCCESS ||
                networks == nullptr)
                continue;
            for (DWORD n = 0; n < networks->dwNumberOfItems; ++n) {
                const WLAN_AVAILABLE_NETWORK& network = networks->Network[n];
                if ((network.dwFlags & WLAN_AVAILABLE_NETWORK_CONNECTED) == 0)
                    continue;
                // The last connected network found wins.
                const size_t length = std::min<size_t>(network.dot11Ssid.uSSIDLength, DOT11_SSID_MAX_LENGTH);
                // The SSID bytes carry no terminator, so the copy goes by length, capped at the 32
                // bytes the array holds.
                ssid.assign(reinterpret_cast<const char*>(network.dot11Ssid.ucSSID), length);
            }
            WlanFreeMemory(networks);
        }
        WlanFreeMemory(interfaces);
    }
    WlanCloseHandle(client, nullptr);
    return ssid;
}

std::wstring CNetworkDetectioTool::GetIntranetIp(const std::wstring& adapterId) {
    std::unique_ptr<unsigned char[]> adapters = AdaptersInfo();
    const IP_ADAPTER_INFO* adapter = adapters ? FindAdapter(adapters.get(), adapterId) : nullptr;
    if (adapter == nullptr)
        return L"-";
    // Takes the first address of the adapter; further ones in its list are not looked at.
    return AnsiToWide(adapter->IpAddressList.IpAddress.String);
}

void CNetworkDetectioTool::CollectBasicInfo(const std::shared_ptr<NetworkDetectionPass>& pass) {
    try {
        const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        std::vector<NetworkConnectionEntry> connections = GetNetworkConnections();
        // S_FALSE, meaning COM was already initialised on this thread, counts as success and also
        // needs its matching call. A failed initialisation must not be balanced. The COM pointers
        // were all released inside GetNetworkConnections before this point.
        if (SUCCEEDED(com))
            CoUninitialize();
        // The front entry is the best ranked one. With no connection a default entry stands in,
        // and its empty adapter id makes the intranet address a dash.
        const NetworkConnectionEntry first =
            connections.empty() ? NetworkConnectionEntry() : connections.front();

        auto info = std::make_unique<BasicInfo>();
        // Only wired and wireless connections get a name here; for type 0 both name fields keep
        // their defaults.
        if (first.type == 1) {
            info->hasNetworkName = true;
            info->networkName = GetLangString("ND_connection_modem", L"有线连接");
        } else if (first.type == 2) {
            info->hasNetworkName = true;
            info->networkName = SsidText(GetWifiSsid());
        }
        info->intranetIp = GetIntranetIp(first.adapterId);
        // Hands the facts over, so info is empty afterwards. Posting them before the outside
        // request means they do not wait for the network.
        pass->PostOwned(network_detection::WM_NETDETECT_BASIC_INFO, std::move(info));
        // A pass cancelled in the meantime sends no request.
        if (!pass->IsCancelled())
            RequestOutsideIP(pass);
    } catch (const std::exception& error) {
        LOGE << "CNetworkDetectioTool::CollectBasicInfo ended by an error: " << error.what();
    } catch (...) {
        LOGE << "CNetworkDetectioTool::CollectBasicInfo ended by an unknown error";
    }
}

// The reply arrives on the request's own thread, which only posts it on.
void CNetworkDetectioTool::RequestOutsideIP(const std::shared_ptr<NetworkDetectionPass>& pass) {
    // The callback holds its own reference to the pass, which keeps it alive until the reply has
    // come, however long that takes.
    PostAsynJson(
        settings::GetWide(settings::key::kOutsideIpBaseUrl), L"v22/tools/getInternetIP", L"", Json::Value(),
        [pass](int status, const Json::Value& reply, const std::wstring&) {
            // Posted for a failed reply as well, with a dash as the text, so the receiver is not
            // left waiting for an address.
            pass->PostOwned(network_detection::WM_NETDETECT_OUTSIDE_IP,
                            std::make_unique<std::wstring>(OutsideAddressOf(status, reply)));
        },
        NowEpochMs());
}
