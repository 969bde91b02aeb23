// The network detection tool against the test service: the five rows, their averages and
// colours, the result page, the basic facts from the machine's adapters, a window closed
// during a pass; and its measurement and average on their own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "core/WindowMessages.h"
#include "duilib/Label.h"
#include "duilib/TabLayout.h"
#include "net/ClientServicesHome.h"
#include "net/HttpRequest.h"
#include "net/TlsClientContext.h"
#include "support/NetworkProbeEndpoints.h"
#include "support/TestService.h"
#include "ui/DialogFrameFixture.h"
#include "ui/DialogLanguage.h"
#include "ui/dialogs/NetworkDetectioTool.h"
#include "win32/testing/ManualClock.h"
#include "win32/testing/SystemFacts.h"

namespace {

// Runs the network detection dialog against local test services and checks what its rows, pages
// and fact labels show. The fixture points the probe addresses at a secure, a plain and a stopped
// service. A window test sets the replies it needs, opens the tool, clicks the start button and
// pumps messages until the results posted by the worker threads are painted. The probe time-out
// and the wait for idle threads are static on the tool, so they span windows and tests and are
// dealt with in TearDown. The remaining tests call the static measuring, averaging and text
// functions directly, without a window.
const auto* const kLanguage =
    ::testing::AddGlobalTestEnvironment(new uitest::DialogLanguage(uitest::DialogLanguage::Chinese));

using DuiLib::testing::UiWindow;
using testsupport::NetworkProbeEndpoints;
using testsupport::Reply;
using testsupport::TestService;
using win32::facts::AdapterKind;
using win32::facts::NetworkAdapter;
using namespace std::chrono_literals;

// These are ARGB values as GetTextColor returns them. The text and colour test at the end spells
// the same three as strings, so a changed colour has to be changed in both places.
constexpr DWORD kGreen = 0xFF8EC220;
constexpr DWORD kOrange = 0xFFF4941A;
constexpr DWORD kRed = 0xFFE82D2D;
// Lies between the two delays of the first test: a 150 ms reply must still be measured and a 1000
// ms reply must time out. Moving it past either one changes which rows fail.
constexpr std::chrono::milliseconds kProbeTimeout{300};

// AllRowsPainted goes through this list, so a row left out could be read by a test before its
// result has arrived.
const LPCTSTR kRows[] = {L"label_launcher_value", L"label_H5_value", L"label_IM_value", L"label_CAPI_value",
                         L"label_account_value"};

// An empty ipv4 gives an adapter without address and without Internet, which the tool is expected
// to pass over; with an address it counts as connected. The ssid is kept as raw bytes, so a test
// can pass a name that is not UTF-8.
NetworkAdapter Adapter(const std::string& name, AdapterKind kind, const std::string& ipv4,
                       std::string ssid = "") {
    NetworkAdapter adapter;
    adapter.name = name;
    adapter.kind = kind;
    if (!ipv4.empty())
        adapter.ipv4 = {ipv4};
    adapter.internet = !ipv4.empty();
    adapter.ssid = std::move(ssid);
    return adapter;
}

// Counts what reaches the tool's own handler.
class CountingTool : public CNetworkDetectioTool {
public:
    // Counts first and then forwards, so the real handler still paints the row and decides about
    // bHandled. A result posted to a window that is already gone does not get here and is not
    // counted.
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override {
        if (uMsg == WM_NETDETECT_RESULT)
            ++results;
        return CNetworkDetectioTool::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
    }
    int results = 0;
};

class NetworkToolTest : public uitest::DialogFrameTest {
protected:
    void SetUp() override {
        uitest::DialogFrameTest::SetUp();
        // The client has to accept the test services' certificate before the first probe;
        // otherwise each https measurement would end as -1, whatever the reply.
        ASSERT_TRUE(net::InstallClientTlsContext(testsupport::TestCertificates::Get().caFile));
        CNetworkDetectioTool::SetProbeTimeout(kProbeTimeout);
        // Launcher, H5 and IM share the secure service and differ by path, CAPI gets the port of
        // the service stopped below, and the account row goes over plain http. The stopped
        // service's port is read here, while it is still running.
        nettest::PointSettingsAt({
            {"Endpoints.OutsideIpBaseUrl", Secure() + "/"},
            {"Probe.LauncherBaseUrl", Secure()},
            {"Probe.H5BaseUrl", Secure()},
            {"Probe.ImBaseUrl", Secure()},
            {"Probe.CapiBaseUrl", "https://127.0.0.1:" + std::to_string(refused_.Port())},
            {"Probe.AccountBaseUrl", "http://127.0.0.1:" + std::to_string(plain_.Port())},
        });
        refused_.Stop();  // nothing listens on its port any more
        // One wired connection is the default; tests that need other adapters replace the whole
        // list.
        win32::testing::SetNetworkAdapters({Adapter("eth0", AdapterKind::Ethernet, "192.168.1.20")});
    }
    void TearDown() override {
        // A closed tool leaves its threads running, so they are awaited here, before the services
        // they talk to are destroyed with the fixture. Requests come second, because a live thread
        // could still start one.
        EXPECT_TRUE(CNetworkDetectioTool::WaitForIdleThreads(30s));
        EXPECT_TRUE(net::WaitForIdleRequests(30s));
        // The time-out is static and would otherwise carry over into later tests of the same
        // process.
        CNetworkDetectioTool::SetProbeTimeout(3s);
        uitest::DialogFrameTest::TearDown();
    }

    std::string Secure() const { return "https://127.0.0.1:" + std::to_string(secure_.Port()); }

    bool Open(CNetworkDetectioTool& tool) {
        return tool.Create(nullptr, L"网络检测工具", kDialogStyle, kDialogExStyle) != nullptr;
    }
    // The tests meet page 0 before the first pass, 1 while measuring and 2 for the results. A
    // missing tab layout gives -1, which equals none of them.
    static int Page(UiWindow& window) {
        auto* tabs = window.ControlAs<DuiLib::CTabLayoutUI>(L"tabLayout", L"TabLayout");
        return tabs != nullptr ? tabs->GetCurSel() : -1;
    }
    // A missing label gives 0, which is none of the three expected colours, so the comparison
    // fails instead of passing by accident.
    static DWORD Colour(UiWindow& window, LPCTSTR row) {
        auto* label = window.ControlAs<DuiLib::CLabelUI>(row, L"Label");
        return label != nullptr ? label->GetTextColor() : 0;
    }
    // A dash stands for a row without a result. A failed row shows the time-out text and so counts
    // as painted.
    static bool AllRowsPainted(UiWindow& window) {
        for (LPCTSTR row : kRows)
            if (window.Text(row) == L"-")
                return false;
        return true;
    }
    // The number of milliseconds a row shows, -1 when it shows none.
    static int Milliseconds(UiWindow& window, LPCTSTR row) {
        // "150 ms" has six characters: the last three are the unit and "150" is converted. The
        // length check comes first because size() - 3 would wrap around for a shorter text such as
        // the dash.
        const std::wstring text = window.Text(row);
        if (text.size() < 4 || text.substr(text.size() - 3) != L" ms")
            return -1;
        return std::stoi(text.substr(0, text.size() - 3));
    }

    // The services are declared before the probe endpoints that refer to them, so they are built
    // first and destroyed last. refused_ serves only to supply a port on which nobody answers.
    TestService secure_{TestService::Https};
    TestService plain_;
    TestService refused_;
    NetworkProbeEndpoints secureProbes_{secure_};
    NetworkProbeEndpoints plainProbes_{plain_};
};

TEST_F(NetworkToolTest, APassPaintsEachRowByItsAverageAndTurnsToTheResultPageAfterTheFifth) {
    Reply slowish = Reply::Text("ok", 200, "text/plain");
    // Five samples of at least 150 ms average above the green limit of 100 and, being cut off at
    // 300, below the red limit of 999, so the launcher row must be orange.
    slowish.delay = 150ms;
    secureProbes_.Answer("/checkhealth", slowish);
    Reply slow = Reply::Text("ok", 200, "text/plain");
    slow.delay = 1000ms;
    secureProbes_.Answer("/app/h5-api/delay", slow);
    // The IM row asks for "/", where a 502 counts as a failed measurement although a reply
    // arrived.
    secureProbes_.Answer("/", Reply::Status(502));

    // The page change runs on this clock and happens only when the test advances it, while the
    // probes are answered by real threads with real delays.
    win32::testing::ManualClock clock;
    CNetworkDetectioTool tool;
    ASSERT_TRUE(Open(tool));
    UiWindow window(tool.GetHWND());
    EXPECT_EQ(Page(window), 0);
    EXPECT_EQ(window.Text(L"label_network_value"), L"-");
    EXPECT_EQ(window.Text(L"label_outside_ip_value"), L"-");
    ASSERT_TRUE(window.Click(L"btn_start_check"));
    EXPECT_EQ(Page(window), 1);

    ASSERT_TRUE(driver_.PumpUntil([&] { return AllRowsPainted(window); }, 30s));
    // No sample can be shorter than the reply's delay, which gives the lower limit. The upper one
    // catches a sum shown in place of an average: 5 x 150 = 750.
    const int launcher = Milliseconds(window, L"label_launcher_value");
    EXPECT_GE(launcher, 150) << "a row's time is the average of its five measurements";
    EXPECT_LT(launcher, 600);
    EXPECT_EQ(Colour(window, L"label_launcher_value"), kOrange);
    for (LPCTSTR row : {L"label_H5_value", L"label_IM_value", L"label_CAPI_value"}) {
        // The row names are plain ASCII, so copying them character by character into a narrow
        // string loses nothing.
        SCOPED_TRACE(std::string(row, row + std::wcslen(row)));
        EXPECT_EQ(window.Text(row), L"超时") << "past the time-out, 502, refused";
        EXPECT_EQ(Colour(window, row), kRed);
    }
    const int account = Milliseconds(window, L"label_account_value");
    // A local reply can take less than a millisecond and show as 0; 100 is the highest value that
    // is still green.
    EXPECT_GE(account, 0);
    EXPECT_LE(account, 100);
    EXPECT_EQ(Colour(window, L"label_account_value"), kGreen);
    // Failed rows are measured five times as well: a time-out or a 502 does not cut the series
    // short.
    EXPECT_EQ(secureProbes_.Hits("/checkhealth"), 5u);
    EXPECT_EQ(secureProbes_.Hits("/app/h5-api/delay"), 5u);
    EXPECT_EQ(secureProbes_.Hits("/"), 5u);
    EXPECT_EQ(plainProbes_.Hits("/access/rest/v200/token"), 5u);

    EXPECT_EQ(Page(window), 1);
    // Stopping one millisecond short proves the delay is not shorter than 1500 ms, and the last
    // millisecond proves it is not longer. Each Advance needs a Pump so that the timer's message
    // is handled.
    clock.Advance(1499ms);
    driver_.Pump();
    EXPECT_EQ(Page(window), 1);
    clock.Advance(1ms);
    driver_.Pump();
    EXPECT_EQ(Page(window), 2) << "1500 ms after the fifth row";

    // The basic facts came along.
    EXPECT_EQ(window.Text(L"label_network_value"), L"有线连接");
    EXPECT_EQ(window.Text(L"label_intranet_ip_value"), L"192.168.1.20");
    EXPECT_EQ(window.Text(L"label_outside_ip_value"), L"203.0.113.7");
    DestroyWindow(tool.GetHWND());
}

TEST_F(NetworkToolTest, ANewPassMeasuresAndCollectsEverythingAgain) {
    win32::testing::ManualClock clock;
    CNetworkDetectioTool tool;
    ASSERT_TRUE(Open(tool));
    UiWindow window(tool.GetHWND());
    ASSERT_TRUE(window.Click(L"btn_start_check"));
    ASSERT_TRUE(driver_.PumpUntil([&] { return AllRowsPainted(window); }, 30s));
    clock.Advance(1500ms);
    driver_.Pump();
    ASSERT_EQ(Page(window), 2);

    // Launcher, outside address and adapters all change between the passes, so values left over
    // from the first pass would be noticed.
    secureProbes_.Answer("/checkhealth", Reply::Status(504));
    secureProbes_.Answer(NetworkProbeEndpoints::kOutsideIpPath, Reply::Status(500));
    win32::testing::SetNetworkAdapters({});
    ASSERT_TRUE(window.Click(L"btn_retest_check"));
    EXPECT_EQ(Page(window), 1);
    // Waits for the text that the 504 replies lead to; a row that is merely not a dash could still
    // hold its value from the first pass.
    ASSERT_TRUE(driver_.PumpUntil([&] { return window.Text(L"label_launcher_value") == L"超时"; }, 30s))
        << "504 every time";
    ASSERT_TRUE(driver_.PumpUntil([&] { return window.Text(L"label_outside_ip_value") == L"-"; }, 30s));
    EXPECT_EQ(window.Text(L"label_intranet_ip_value"), L"-") << "no adapter now";
    EXPECT_EQ(window.Text(L"label_network_value"), L"有线连接") << "without a connection the name stays";
    // The other rows may still be under way. Once the threads have ended, one Pump delivers their
    // last results and so starts the 1500 ms; advancing the clock earlier would come before that
    // timer exists.
    ASSERT_TRUE(CNetworkDetectioTool::WaitForIdleThreads(30s));
    driver_.Pump();
    clock.Advance(1500ms);
    driver_.Pump();
    EXPECT_EQ(Page(window), 2);
    // Five measurements from each of the two passes.
    EXPECT_EQ(secureProbes_.Hits("/checkhealth"), 10u);
    DestroyWindow(tool.GetHWND());
}

TEST_F(NetworkToolTest, TheBasicFactsComeFromTheFirstConnectionWiredFirst) {
    const std::string gbkName = "\xB0\xEC\xB9\xAB\xCA\xD2";  // 办公室 in code page 936: no UTF-8
    // The mixed case lists Wi-Fi first and still expects the wired address, so the kind of adapter
    // outweighs its position. A wireless adapter without a name shows a dash but keeps its
    // address.
    const struct {
        const char* what;
        std::vector<NetworkAdapter> adapters;
        std::wstring name;  // "" for a name of replacement characters
        std::wstring intranet;
    } cases[] = {
        {"wired", {Adapter("eth0", AdapterKind::Ethernet, "192.168.1.20")}, L"有线连接", L"192.168.1.20"},
        {"Wi-Fi",
         {Adapter("wlan0", AdapterKind::Wireless, "192.168.8.3", "Café 5G")},
         L"Café 5G",
         L"192.168.8.3"},
        {"Wi-Fi with a GBK name",
         {Adapter("wlan0", AdapterKind::Wireless, "192.168.8.3", gbkName)},
         L"",
         L"192.168.8.3"},
        {"Wi-Fi of unknown name",
         {Adapter("wlan0", AdapterKind::Wireless, "192.168.8.3")},
         L"-",
         L"192.168.8.3"},
        {"Wi-Fi and wired",
         {Adapter("wlan0", AdapterKind::Wireless, "192.168.8.3", "Home"),
          Adapter("eth0", AdapterKind::Ethernet, "192.168.1.20")},
         L"有线连接",
         L"192.168.1.20"},
        {"none", {}, L"-", L"-"},
        {"only a connection without the Internet", {Adapter("eth1", AdapterKind::Ethernet, "")}, L"-", L"-"},
    };
    // Each case opens a fresh tool: a used one keeps its network name when no connection is left,
    // which would spoil the cases expecting a dash.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        win32::testing::SetNetworkAdapters(c.adapters);
        CNetworkDetectioTool tool;
        ASSERT_TRUE(Open(tool));
        UiWindow window(tool.GetHWND());
        ASSERT_TRUE(window.Click(L"btn_start_check"));
        // The outside address is asked for after the other facts were posted.
        ASSERT_TRUE(
            driver_.PumpUntil([&] { return window.Text(L"label_outside_ip_value") == L"203.0.113.7"; }));
        const std::wstring name = window.Text(L"label_network_value");
        // How many replacement characters the bad bytes turn into is left open; one of them in the
        // name is enough.
        if (c.name.empty()) {
            EXPECT_NE(name.find(L'\uFFFD'), std::wstring::npos) << "what is no UTF-8 is replaced";
        } else {
            EXPECT_EQ(name, c.name);
        }
        EXPECT_EQ(window.Text(L"label_intranet_ip_value"), c.intranet);
        DestroyWindow(tool.GetHWND());  // the pass is cancelled
    }
}

TEST_F(NetworkToolTest, AWindowClosedDuringAPassHandlesNothingLateAndItsToolGoesAtOnce) {
    // The gates are kept outside the tool's scope so that they can be opened after the tool has
    // been destroyed.
    std::vector<std::shared_ptr<testsupport::Gate>> gates;
    for (const char* path : {"/checkhealth", "/app/h5-api/delay", "/"}) {
        Reply held = Reply::Text("ok", 200, "text/plain");
        held.hold = std::make_shared<testsupport::Gate>();
        gates.push_back(held.hold);
        secureProbes_.Answer(path, held);
    }
    Reply heldAddress = Reply::Json(R"({"Code":0,"Data":"203.0.113.7"})");
    heldAddress.hold = std::make_shared<testsupport::Gate>();
    gates.push_back(heldAddress.hold);
    secureProbes_.Answer(NetworkProbeEndpoints::kOutsideIpPath, heldAddress);

    // With the fixture's 300 ms the held probes could time out and their threads end before the
    // check that they are still running.
    CNetworkDetectioTool::SetProbeTimeout(10s);  // the held probes wait for their gates
    int handled = 0;
    {
        // The inner scope makes the tool's destructor run while the gates are still closed. A
        // destructor waiting for the threads would be held up there and leave none running for the
        // check below.
        CountingTool tool;
        ASSERT_TRUE(Open(tool));
        UiWindow window(tool.GetHWND());
        ASSERT_TRUE(window.Click(L"btn_start_check"));
        // Makes sure that probes have reached the secure service before the window closes, so the
        // pass is cut off in the middle.
        ASSERT_TRUE(secure_.WaitForRequests(3));
        // The fast rows (refused, plain) may have posted; whatever comes after the close is lost.
        driver_.Pump();
        PostMessageW(tool.GetHWND(), WM_CLOSE, 0, 0);
        ASSERT_TRUE(driver_.PumpUntil([&] { return !window.IsOpen(); }));
        // Copied while the tool still exists, because the check comes after its scope.
        handled = tool.results;
    }
    EXPECT_FALSE(CNetworkDetectioTool::WaitForIdleThreads(0ms)) << "the tool did not wait for its probes";
    // All four gates have to open, the one for the outside address included, or a thread would
    // stay blocked during the wait that follows.
    for (const auto& gate : gates)
        gate->Release();
    ASSERT_TRUE(CNetworkDetectioTool::WaitForIdleThreads(30s));
    // Launcher, H5 and IM are held, so only the refused row and the plain one can have reported
    // before the close.
    EXPECT_LE(handled, 2);
    for (const char* path : {"/checkhealth", "/app/h5-api/delay", "/"})
        EXPECT_EQ(secureProbes_.Hits(path), 1u) << path << ": the cancelled pass measures no more";
    // Handles whatever the released threads may still have posted, now that the tool object no
    // longer exists.
    driver_.Pump();
}

TEST_F(NetworkToolTest, OneMeasurementTakesTheStatusIntoAccount) {
    secureProbes_.Answer("/app/h5-api/delay", Reply::Status(504));
    secureProbes_.Answer("/", Reply::Status(502));
    secureProbes_.Answer("/v33/config/getConfig", Reply::Status(404));
    plainProbes_.Answer("/checkhealth", Reply::Status(500));
    const std::string secureText = Secure();
    const std::wstring secure(secureText.begin(), secureText.end());
    const std::string plainText = "http://127.0.0.1:" + std::to_string(plain_.Port());
    const std::wstring plain(plainText.begin(), plainText.end());
    // Over https 502 and 504 count as failures, while 404 counts as a measurement because the
    // server did answer; so does the 500 over plain http. An address without a host and a path
    // with a line break must give -1.
    const struct {
        const char* what;
        std::wstring base;
        std::wstring path;
        bool measured;
    } cases[] = {
        {"200", secure, L"/checkhealth", true},
        {"504", secure, L"/app/h5-api/delay", false},
        {"502", secure, L"", false},
        {"404 still counts", secure, L"/v33/config/getConfig", true},
        {"500 over plain http still counts", plain, L"/checkhealth", true},
        {"refused", L"https://127.0.0.1:" + std::to_wstring(refused_.Port()), L"/checkhealth", false},
        {"no host", L"https://", L"", false},
        {"line break in the path", secure, L"/checkhealth\r\nX-Injected: 1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Called directly, it returns the milliseconds taken or -1 for a failure.
        const int64_t latency = CNetworkDetectioTool::SendingtestRequest(c.base, c.path);
        if (c.measured) {
            EXPECT_GE(latency, 0);
        } else {
            EXPECT_EQ(latency, -1);
        }
    }
    // The single hit comes from the 502 case; the case without a host has an empty path too but
    // reaches no service.
    EXPECT_EQ(secureProbes_.Hits("/"), 1u) << "an empty path asks for /";
}

// The TLS handshake fails before any HTTP request is sent, so the service counts no hit and the
// result is the same -1 as for a refused connection.
TEST_F(NetworkToolTest, AServerTheClientCannotTrustIsNoMeasurement) {
    TestService untrusted(TestService::Https, TestService::Certificate::Untrusted);
    NetworkProbeEndpoints probes(untrusted);
    const std::string base = "https://127.0.0.1:" + std::to_string(untrusted.Port());
    EXPECT_EQ(
        CNetworkDetectioTool::SendingtestRequest(std::wstring(base.begin(), base.end()), L"/checkhealth"),
        -1);
    EXPECT_EQ(probes.Hits("/checkhealth"), 0u);
}

TEST(NetworkToolAverage, FailuresCountAsZeroUnlessThreeOrMoreFailed) {
    // The sum is divided by five even when samples failed: 100 + 150 + 200 = 450 gives 90, not
    // 150. With three failures the result is -1. The division drops the remainder, so 4 / 5
    // becomes 0.
    const struct {
        std::vector<int64_t> samples;
        int64_t average;
    } cases[] = {
        {{40, 60, 50, 70, 30}, 50}, {{100, 150, -1, -1, 200}, 90}, {{-1, 10, -1, 20, -1}, -1},
        {{-1, -1, -1, -1, -1}, -1}, {{0, 0, 0, 0, 4}, 0},          {{1000, 1000, 1000, 1000, 1000}, 1000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CNetworkDetectioTool::CalcAverageLatency(c.samples), c.average);
}

TEST(NetworkToolAverage, TheRowsTextAndColourFollowTheAverage) {
    // The cases sit on the limits: up to 100 is green, 101 to 998 orange, and from 999 on the row
    // shows the time-out text in red, just as for -1.
    const struct {
        int64_t average;
        std::wstring text;
        std::wstring colour;
    } cases[] = {
        {-1, L"超时", L"0xFFE82D2D"},    {0, L"0 ms", L"0xFF8EC220"},     {100, L"100 ms", L"0xFF8EC220"},
        {101, L"101 ms", L"0xFFF4941A"}, {998, L"998 ms", L"0xFFF4941A"}, {999, L"超时", L"0xFFE82D2D"},
        {5000, L"超时", L"0xFFE82D2D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.average);
        EXPECT_EQ(CNetworkDetectioTool::LatencyText(c.average), c.text);
        EXPECT_EQ(CNetworkDetectioTool::LatencyColor(c.average), c.colour);
    }
}

}  // namespace
