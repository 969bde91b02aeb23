// The network stand-ins: the machine's adapters as Linux describes them, and the IP helper,
// the Network List Manager and the WLAN service over them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/ScratchHome.h"
#include "win32/Com.h"
#include "win32/IpHelper.h"
#include "win32/NetworkFacts.h"
#include "win32/NetworkList.h"
#include "win32/Wlan.h"
#include "win32/testing/SystemFacts.h"

namespace {

namespace fs = std::filesystem;
using win32::facts::AdapterKind;
using win32::facts::NetworkAdapter;

// The text form has 32 hex digits, 4 hyphens and 2 braces, which makes 38 characters; the returned
// 39 also counts the terminator.
std::wstring GuidText(const GUID& guid) {
    wchar_t text[40] = {};
    EXPECT_EQ(StringFromGUID2(guid, text, 40), 39);
    return text;
}

// Builds an adapter record for tests that inject their adapters directly. An empty ssid stands for
// a wireless adapter that is not associated with a network.
NetworkAdapter Adapter(const std::string& name, AdapterKind kind, std::vector<std::string> ipv4,
                       bool internet, std::string ssid = "") {
    NetworkAdapter adapter;
    adapter.name = name;
    adapter.kind = kind;
    adapter.ipv4 = std::move(ipv4);
    adapter.internet = internet;
    adapter.ssid = std::move(ssid);
    return adapter;
}

// Tests feed the network facts in one of two ways: through files under the scratch home named by
// SetNetworkSources, or through ready records given to SetNetworkAdapters. Both replace state
// outside the fixture, so it is reset after each test.
class NetworkTest : public ::testing::Test {
protected:
    void TearDown() override { win32::testing::ResetSystemFacts(); }

    void Write(const fs::path& file, const std::string& text) {
        // An ofstream does not create missing folders, so the parents have to exist before the
        // file is opened.
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    // One interface of a /sys/class/net laid out under the home.
    void Interface(const std::string& name, int index, int type, bool wireless = false) {
        // Wireless is marked by the mere presence of a "wireless" folder; the type number is the
        // same 1 that the wired interfaces here use.
        fs::path folder = home_.Root() / "net" / name;
        Write(folder / "ifindex", std::to_string(index) + "\n");
        Write(folder / "type", std::to_string(type) + "\n");
        if (wireless)
            fs::create_directories(folder / "wireless");
    }

    testsupport::ScratchHome home_;
};

TEST_F(NetworkTest, AdaptersAreReadFromTheInterfacesAndTheDefaultRoutes) {
    Interface("lo", 1, 772);
    Interface("wlx0", 2, 1, true);
    Interface("enx0", 3, 1);
    Interface("tunx0", 4, 65534);
    Interface("broken", 5, 1);
    // Keeps the folder and its type file but takes the index away, so the interface has to be
    // skipped rather than reported half filled.
    fs::remove(home_.Root() / "net" / "broken" / "ifindex");
    // The flags column is hexadecimal and its lowest bit means that the route is up. The default
    // route of enx0 has 0003 and counts; that of wlx0 has 0002 and does not. The second enx0 line
    // has a destination and a mask, so it is a subnet route and says nothing about internet
    // access.
    Write(home_.Root() / "route",
          "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
          "enx0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
          "enx0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
          "wlx0\t00000000\t0102A8C0\t0002\t0\t0\t600\t00000000\t0\t0\t0\n");
    // An all-zero destination with prefix length 00 is the IPv6 default route. The tunx0 line has
    // flags 00000003 and is up; the lo line has 00200200, without the up bit.
    Write(home_.Root() / "ipv6_route",
          "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
          "fe800000000000000000000000000001 00000400 00000001 00000000 00000003 tunx0\n"
          "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
          "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200 lo\n");
    win32::testing::SetNetworkSources((home_.Root() / "net").string(), (home_.Root() / "route").string(),
                                      (home_.Root() / "ipv6_route").string());

    std::vector<NetworkAdapter> adapters = win32::facts::NetworkAdapters();
    // Of five interfaces, lo and broken drop out. The rest come in the order of their indexes 2, 3
    // and 4; sorting by name would put enx0 before wlx0.
    ASSERT_EQ(adapters.size(), 3u) << "no loopback, nothing without an index";
    EXPECT_EQ(adapters[0].name, "wlx0");
    EXPECT_EQ(adapters[0].kind, AdapterKind::Wireless);
    EXPECT_FALSE(adapters[0].internet) << "its default route is not up";
    EXPECT_EQ(adapters[0].ssid, "") << "the kernel knows no such interface";
    EXPECT_EQ(adapters[1].name, "enx0");
    EXPECT_EQ(adapters[1].kind, AdapterKind::Ethernet);
    EXPECT_TRUE(adapters[1].internet);
    EXPECT_EQ(adapters[2].name, "tunx0");
    EXPECT_EQ(adapters[2].kind, AdapterKind::Other);
    EXPECT_TRUE(adapters[2].internet) << "an IPv6 default route counts too";
    EXPECT_TRUE(adapters[1].ipv4.empty()) << "only the machine's own interfaces have addresses";

    // The id is derived from the name, so a caller can recognise an adapter again from one read to
    // the next.
    EXPECT_EQ(adapters[1].guid, win32::facts::AdapterGuidOf("enx0")) << "stable for the name";
    EXPECT_NE(adapters[0].guid, adapters[1].guid);
}

TEST_F(NetworkTest, TheIpHelperListsEveryAdapterInTheCallersBuffer) {
    win32::testing::SetNetworkAdapters({
        Adapter("eth0", AdapterKind::Ethernet, {"192.168.1.20", "10.0.0.5"}, true),
        Adapter("wlan0", AdapterKind::Wireless, {}, false),
        Adapter("ppp0", AdapterKind::Other, {"100.64.0.1"}, false),
    });
    // There is room for one record where three are needed. The call must fail with the overflow
    // status and write the required size back, which the second call then uses.
    ULONG size = sizeof(IP_ADAPTER_INFO);
    std::vector<unsigned char> small(size);
    ASSERT_EQ(GetAdaptersInfo(reinterpret_cast<PIP_ADAPTER_INFO>(small.data()), &size),
              ERROR_BUFFER_OVERFLOW);
    // Each record holds its first address inside itself. Only the second address of eth0 needs an
    // extra IP_ADDR_STRING, so the total is three records plus one.
    EXPECT_EQ(size, 3 * sizeof(IP_ADAPTER_INFO) + sizeof(IP_ADDR_STRING));
    EXPECT_EQ(GetAdaptersInfo(nullptr, nullptr), ERROR_INVALID_PARAMETER);

    std::vector<unsigned char> buffer(size);
    ASSERT_EQ(GetAdaptersInfo(reinterpret_cast<PIP_ADAPTER_INFO>(buffer.data()), &size), ERROR_SUCCESS);
    auto* first = reinterpret_cast<const IP_ADAPTER_INFO*>(buffer.data());
    // AdapterName is a narrow string while the GUID text is wide. The text is pure ASCII, so
    // narrowing it character by character loses nothing.
    const std::wstring id = GuidText(win32::facts::AdapterGuidOf("eth0"));
    EXPECT_EQ(std::string(first->AdapterName), std::string(id.begin(), id.end()));
    EXPECT_STREQ(first->Description, "eth0");
    EXPECT_EQ(first->Type, MIB_IF_TYPE_ETHERNET);
    EXPECT_STREQ(first->IpAddressList.IpAddress.String, "192.168.1.20");
    ASSERT_NE(first->IpAddressList.Next, nullptr);
    EXPECT_STREQ(first->IpAddressList.Next->IpAddress.String, "10.0.0.5");
    const IP_ADAPTER_INFO* second = first->Next;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Type, IF_TYPE_IEEE80211);
    // An adapter without an address still has its one embedded list entry, which holds the zero
    // address and has no successor.
    EXPECT_STREQ(second->IpAddressList.IpAddress.String, "0.0.0.0");
    EXPECT_EQ(second->IpAddressList.Next, nullptr);
    ASSERT_NE(second->Next, nullptr);
    EXPECT_EQ(second->Next->Type, MIB_IF_TYPE_OTHER);
    EXPECT_EQ(second->Next->Next, nullptr);

    win32::testing::SetNetworkAdapters({});
    // With no adapters the answer is ERROR_NO_DATA, even though the buffer is large enough for
    // three.
    EXPECT_EQ(GetAdaptersInfo(reinterpret_cast<PIP_ADAPTER_INFO>(buffer.data()), &size), ERROR_NO_DATA);
}

TEST_F(NetworkTest, TheNetworkListManagerIsMadeOnlyWhereComIsInitialised) {
    INetworkListManager* manager = nullptr;
    // A fresh thread has not initialised COM, whatever earlier tests did on the main thread, so
    // the first call is certain to meet the uninitialised state.
    std::thread([&] {
        EXPECT_EQ(CoCreateInstance(CLSID_NetworkListManager, nullptr, CLSCTX_ALL, IID_INetworkListManager,
                                   reinterpret_cast<void**>(&manager)),
                  CO_E_NOTINITIALIZED);
        EXPECT_EQ(manager, nullptr);
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        // An interface id passed as the class id names no registered class. The next call has the
        // right class but asks for an interface that the object does not offer, which is a
        // different error.
        EXPECT_EQ(CoCreateInstance(IID_INetworkConnection, nullptr, CLSCTX_ALL, IID_INetworkListManager,
                                   reinterpret_cast<void**>(&manager)),
                  REGDB_E_CLASSNOTREG);
        EXPECT_EQ(CoCreateInstance(CLSID_NetworkListManager, nullptr, CLSCTX_ALL, IID_INetworkConnection,
                                   reinterpret_cast<void**>(&manager)),
                  E_NOINTERFACE);
        EXPECT_EQ(CoCreateInstance(CLSID_NetworkListManager, nullptr, CLSCTX_ALL, IID_INetworkListManager,
                                   reinterpret_cast<void**>(&manager)),
                  S_OK);
        CoUninitialize();
    }).join();
    // A failed ASSERT inside the lambda leaves only the lambda, so the pointer is checked again
    // before it is used. The object is still usable after its creating thread has ended, and this
    // single Release drops the last reference.
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->Release(), 0u);
}

// An adapter counts as connected when it has an address or a route to the internet. Here eth0 has
// both, wlan0 has only an address and is listed without internet access, and eth1 has neither and
// is left out.
TEST_F(NetworkTest, ConnectionsAreTheConnectedAdaptersWithTheirIdsAndInternetAccess) {
    win32::testing::SetNetworkAdapters({
        Adapter("eth0", AdapterKind::Ethernet, {"192.168.1.20"}, true),
        Adapter("eth1", AdapterKind::Ethernet, {}, false),
        Adapter("wlan0", AdapterKind::Wireless, {"192.168.8.3"}, false),
    });
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    INetworkListManager* manager = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_NetworkListManager, nullptr, CLSCTX_ALL, IID_INetworkListManager,
                               reinterpret_cast<void**>(&manager)),
              S_OK);
    VARIANT_BOOL internet = VARIANT_FALSE;
    EXPECT_EQ(manager->get_IsConnectedToInternet(&internet), S_OK);
    // One adapter with internet access is enough for the machine as a whole; here that is eth0.
    EXPECT_EQ(internet, VARIANT_TRUE);
    IEnumNetworkConnections* connections = nullptr;
    ASSERT_EQ(manager->GetNetworkConnections(&connections), S_OK);
    std::vector<std::pair<std::wstring, bool>> seen;
    INetworkConnection* connection = nullptr;
    ULONG fetched = 0;
    // Next hands out one connection at a time, each with a reference the caller must release. At
    // the end it returns something other than S_OK and sets fetched to 0, which is checked after
    // the loop.
    while (connections->Next(1, &connection, &fetched) == S_OK) {
        ASSERT_EQ(fetched, 1u);
        GUID adapter;
        ASSERT_EQ(connection->GetAdapterId(&adapter), S_OK);
        ASSERT_EQ(connection->get_IsConnectedToInternet(&internet), S_OK);
        seen.emplace_back(GuidText(adapter), internet == VARIANT_TRUE);
        connection->Release();
    }
    EXPECT_EQ(fetched, 0u);
    ASSERT_EQ(seen.size(), 2u) << "eth1 has no address and no route";
    EXPECT_EQ(seen[0].first, GuidText(win32::facts::AdapterGuidOf("eth0")));
    EXPECT_TRUE(seen[0].second);
    EXPECT_EQ(seen[1].first, GuidText(win32::facts::AdapterGuidOf("wlan0")));
    EXPECT_FALSE(seen[1].second);
    EXPECT_EQ(connections->Reset(), S_OK);
    // After the reset two connections remain, so skipping three runs past the end and reports
    // S_FALSE.
    EXPECT_EQ(connections->Skip(3), S_FALSE);
    // A count of 0 shows that neither the loop nor the enumeration left a reference behind.
    EXPECT_EQ(connections->Release(), 0u);
    EXPECT_EQ(manager->Release(), 0u);
    CoUninitialize();
}

TEST_F(NetworkTest, TheWlanServiceGivesTheSsidOfTheNetworkAWirelessAdapterIsAssociatedWith) {
    const std::string gbkName = "\xB0\xEC\xB9\xAB\xCA\xD2";  // 办公室 in code page 936
    win32::testing::SetNetworkAdapters({
        Adapter("eth0", AdapterKind::Ethernet, {"192.168.1.20"}, true),
        Adapter("wlan0", AdapterKind::Wireless, {"192.168.8.3"}, true, gbkName),
        Adapter("wlan1", AdapterKind::Wireless, {}, false),
    });
    DWORD version = 0;
    HANDLE client = nullptr;
    // Version 3 is refused without a handle being opened; the later calls use the handle from the
    // version 1 request.
    EXPECT_EQ(WlanOpenHandle(3, nullptr, &version, &client), ERROR_NOT_SUPPORTED);
    ASSERT_EQ(WlanOpenHandle(WLAN_API_VERSION_1_0, nullptr, &version, &client), ERROR_SUCCESS);
    EXPECT_EQ(version, WLAN_API_VERSION_1_0);

    WLAN_INTERFACE_INFO_LIST* interfaces = nullptr;
    ASSERT_EQ(WlanEnumInterfaces(client, nullptr, &interfaces), ERROR_SUCCESS);
    // Only the two wireless adapters are interfaces to this service; eth0 is left out although it
    // is connected.
    ASSERT_EQ(interfaces->dwNumberOfItems, 2u);
    EXPECT_EQ(interfaces->InterfaceInfo[0].isState, wlan_interface_state_connected);
    EXPECT_EQ(std::wstring(interfaces->InterfaceInfo[0].strInterfaceDescription), L"wlan0");
    EXPECT_EQ(interfaces->InterfaceInfo[1].isState, wlan_interface_state_disconnected);

    WLAN_AVAILABLE_NETWORK_LIST* networks = nullptr;
    ASSERT_EQ(WlanGetAvailableNetworkList(client, &interfaces->InterfaceInfo[0].InterfaceGuid, 0, nullptr,
                                          &networks),
              ERROR_SUCCESS);
    ASSERT_EQ(networks->dwNumberOfItems, 1u);
    const WLAN_AVAILABLE_NETWORK& network = networks->Network[0];
    EXPECT_TRUE(network.dwFlags & WLAN_AVAILABLE_NETWORK_CONNECTED);
    // The SSID is a counted run of bytes without a terminator, so its length is passed along. The
    // bytes must equal those put in, with no conversion from code page 936 to UTF-8.
    EXPECT_EQ(
        std::string(reinterpret_cast<const char*>(network.dot11Ssid.ucSSID), network.dot11Ssid.uSSIDLength),
        gbkName);
    // The list belongs to the caller and is freed before the next call stores a new one in the
    // same pointer.
    WlanFreeMemory(networks);
    ASSERT_EQ(WlanGetAvailableNetworkList(client, &interfaces->InterfaceInfo[1].InterfaceGuid, 0, nullptr,
                                          &networks),
              ERROR_SUCCESS);
    // An adapter without an association gives success and an empty list, not an error.
    EXPECT_EQ(networks->dwNumberOfItems, 0u);
    WlanFreeMemory(networks);
    // This id belongs to an existing adapter, but a wired one, so the service must reject it as an
    // interface it does not have.
    GUID unknown = win32::facts::AdapterGuidOf("eth0");
    EXPECT_EQ(WlanGetAvailableNetworkList(client, &unknown, 0, nullptr, &networks), ERROR_INVALID_PARAMETER);
    WlanFreeMemory(interfaces);

    EXPECT_EQ(WlanCloseHandle(client, nullptr), ERROR_SUCCESS);
    // Once closed, the handle is refused by a second close and by further queries alike.
    EXPECT_EQ(WlanCloseHandle(client, nullptr), ERROR_INVALID_HANDLE);
    EXPECT_EQ(WlanEnumInterfaces(client, nullptr, &interfaces), ERROR_INVALID_HANDLE);
}

// An SSID is at most 32 bytes long, which is also the size of the ucSSID array, so 40 characters
// have to be cut where the facts are read.
TEST_F(NetworkTest, AnSsidIsCutToThirtyTwoBytes) {
    win32::testing::SetNetworkAdapters(
        {Adapter("wlan0", AdapterKind::Wireless, {}, false, std::string(40, 'x'))});
    EXPECT_EQ(win32::facts::NetworkAdapters().at(0).ssid, std::string(32, 'x'));
}

}  // namespace
