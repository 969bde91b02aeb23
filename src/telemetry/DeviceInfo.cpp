/*
 * Collects facts about the machine and writes them, with fixed values and the caller's token, into
 * the shared basic info. InitBasicInfo starts a thread that connects to WMI and queries two
 * classes, waits for it, looks at the network interfaces on the calling thread, and then stores
 * everything in one Update. Failures are logged, not returned: the facts start empty and the
 * network flag starts as "2", and only a step that succeeds replaces them.
 */
#include "telemetry/DeviceInfo.h"

#include <cstdio>
#include <cwctype>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>

#include "iphlpapi/IpHelper.h"
#include "iphlpapi/Mpr.h"
#include "telemetry/BasicInfo.h"
#include "telemetry/Text.h"
#include "winbase/WinBase.h"

namespace quelt {

namespace {

constexpr char kSdkType[] = "4";
constexpr char kSdkVersion[] = "1.3.0";

// Releases a COM object at the end of its scope.
template <typename Interface>
struct Released {
    Interface* object = nullptr;
    ~Released() {
        if (object)
            object->Release();
    }
};

// Owns one BSTR; copying is deleted because two owners would free the same string twice.
struct Bstr {
    explicit Bstr(const std::wstring& text) : value(SysAllocString(text.c_str())) {}
    ~Bstr() { SysFreeString(value); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR value;
};

void QueryComputerSystem(IWbemServices* services, ProbedFacts& facts) {
    WmiPropertyRequest request = {{L"Manufacturer", L""}, {L"Model", L""}};
    WmiQuery(services, L"Win32_ComputerSystem", request);
    facts.factory = WideToUtf8(request[0].second);
    facts.model = WideToUtf8(request[1].second);
    OutputDebugStringW((L"QueltSDK: Factory=" + request[0].second + L"\n").c_str());
    OutputDebugStringW((L"QueltSDK: Model=" + request[1].second + L"\n").c_str());
}

void QueryOperatingSystem(IWbemServices* services, ProbedFacts& facts) {
    WmiPropertyRequest request = {{L"Caption", L""}};
    WmiQuery(services, L"Win32_OperatingSystem", request);
    facts.operatingSystemVersion = WideToUtf8(request[0].second);
    OutputDebugStringW((L"QueltSDK: OSVersion=" + request[0].second + L"\n").c_str());
}

// Both texts must end at the same index: against "WLAN", "wlan" matches, while "WLAN 2" leaves the
// loop at k = 4 with characters left over and does not.
bool EqualsIgnoringCase(const std::wstring& text, const wchar_t* wanted) {
    size_t k = 0;
    for (; k < text.size() && wanted[k]; ++k) {
        if (std::towlower(text[k]) != std::towlower(wanted[k]))
            return false;
    }
    return k == text.size() && !wanted[k];
}

}  // namespace

void LogHResult(HRESULT hr, const std::wstring& context) {
    std::wstring line = L"QueltSDK: hr=";
    if (hr == S_OK) {
        line += L"S_OK";
    } else if (hr == S_FALSE) {
        line += L"S_FALSE";
    } else {
        // Holds "0x", at most eight hex digits and the terminator, 11 characters in all.
        wchar_t code[16];
        std::swprintf(code, 16, L"0x%x", static_cast<unsigned>(hr));
        line += code;
    }
    if (!context.empty())
        line += L", " + context;
    if (line.back() != L'\n')
        line += L'\n';
    OutputDebugStringW(line.c_str());
}

void WmiQuery(IWbemServices* services, const std::wstring& className, WmiPropertyRequest& request) {
    Released<IEnumWbemClassObject> results;
    {
        Bstr language(L"WQL");
        Bstr query(L"SELECT * FROM " + className);
        // With these flags the call returns before the query has finished, so a failure may first
        // show up in Next below.
        HRESULT hr = services->ExecQuery(language.value, query.value,
                                         WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr,
                                         &results.object);
        LogHResult(hr, L"pSvc->ExecQuery: " + className);
        if (FAILED(hr))
            return;
    }
    for (;;) {
        Released<IWbemClassObject> object;
        ULONG returned = 0;
        HRESULT hr = results.object->Next(WBEM_INFINITE, 1, &object.object, &returned);
        LogHResult(hr, L"pEnum->Next: Returned=" + std::to_wstring(returned));
        // The end of the rows is reported as a success code with nothing returned, so testing hr
        // alone would go on with a null object.
        if (FAILED(hr) || returned == 0)
            return;
        for (auto& [name, value] : request) {
            VARIANT property;
            VariantInit(&property);
            hr = object.object->Get(name.c_str(), 0, &property, nullptr, nullptr);
            LogHResult(hr, L"pClsObj->Get: " + name);
            // A null or non-string property leaves the value from an earlier object, or the
            // caller's initial text.
            if (SUCCEEDED(hr) && property.vt == VT_BSTR && property.bstrVal)
                value = property.bstrVal;
            VariantClear(&property);
        }
    }
}

ProbedFacts ProbeSystemInfo() {
    ProbedFacts facts;
    HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    LogHResult(hr, L"CoInitializeEx");
    // A failed initialisation must not be balanced by CoUninitialize, so this returns directly;
    // S_FALSE counts as success and is balanced below.
    if (FAILED(hr))
        return facts;
    hr = CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                              RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
    LogHResult(hr, L"CoInitializeSecurity");
    // RPC_E_TOO_LATE means that COM security is already set for this process, which does not
    // prevent the queries.
    if (SUCCEEDED(hr) || hr == RPC_E_TOO_LATE) {
        // Both interfaces are released at the end of this block, services first, because they must
        // be gone before CoUninitialize runs.
        Released<IWbemLocator> locator;
        hr = CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                              reinterpret_cast<LPVOID*>(&locator.object));
        LogHResult(hr, L"CoCreateInstance");
        Released<IWbemServices> services;
        if (SUCCEEDED(hr)) {
            Bstr nameSpace(L"ROOT\\CIMV2");
            hr = locator.object->ConnectServer(nameSpace.value, nullptr, nullptr, nullptr, 0, nullptr,
                                               nullptr, &services.object);
            LogHResult(hr, L"ConnectServer");
        }
        if (SUCCEEDED(hr)) {
            hr = CoSetProxyBlanket(services.object, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr,
                                   RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
            LogHResult(hr, L"CoSetProxyBlanket");
        }
        if (SUCCEEDED(hr)) {
            QueryComputerSystem(services.object, facts);
            QueryOperatingSystem(services.object, facts);
        }
    }
    CoUninitialize();
    return facts;
}

std::string DetectNetFlag() {
    std::string flag = "2";
    HANDLE config = nullptr;
    if (MprConfigServerConnect(nullptr, &config) != NO_ERROR)
        return flag;
    ULONG size = 0;
    // The first call only asks for the size. If the table grows before the second call, that one
    // fails and the flag stays "2".
    if (GetInterfaceInfo(nullptr, &size) == ERROR_INSUFFICIENT_BUFFER && size > 0) {
        std::unique_ptr<unsigned char[]> block(new unsigned char[size]);
        auto* table = reinterpret_cast<IP_INTERFACE_INFO*>(block.get());
        if (GetInterfaceInfo(table, &size) == NO_ERROR) {
            for (LONG k = 0; k < table->NumAdapters; ++k) {
                // The size passed below is in bytes: 512, whatever the width of wchar_t.
                wchar_t friendly[512 / sizeof(wchar_t)] = {};
                if (MprConfigGetFriendlyName(config, table->Adapter[k].Name, friendly, sizeof(friendly)) ==
                        NO_ERROR &&
                    EqualsIgnoringCase(friendly, L"WLAN")) {
                    flag = "1";
                    break;
                }
            }
        }
    }
    MprConfigServerDisconnect(config);
    return flag;
}

void InitBasicInfo(const std::string& accessToken) {
    OutputDebugStringA("QueltSDK: InitBasicInfo\n");
    ProbedFacts facts;
    try {
        // A new thread can join the multithreaded apartment even when the caller's thread is
        // already in a single-threaded one, where CoInitializeEx would fail.
        std::thread probe([&facts] {
            try {
                // Assigned only once the whole probe returns, so an exception leaves all three
                // facts empty. It has to be caught in here, since an exception leaving a thread
                // function terminates the process.
                facts = ProbeSystemInfo();
            } catch (const std::exception& error) {
                OutputDebugStringA(
                    (std::string("QueltSDK: system probe failed: ") + error.what() + "\n").c_str());
            } catch (...) {
                OutputDebugStringA("QueltSDK: system probe failed\n");
            }
        });
        // The thread writes to facts by reference, so it must have ended before facts is read
        // below.
        probe.join();
    } catch (const std::system_error& error) {
        OutputDebugStringA((std::string("QueltSDK: no probe thread: ") + error.what() + "\n").c_str());
    }
    std::string netFlag = DetectNetFlag();
    BasicInfo::Instance().Update([&](BasicInfoValues& values) {
        values.factory = facts.factory;
        values.model = facts.model;
        values.operatingSystemVersion = facts.operatingSystemVersion;
        values.operatingSystem = "Windows";
        values.token = accessToken;
        values.clientIp.clear();
        values.passwordFlag = "1";
        values.netFlag = netFlag;
        values.sdkType = kSdkType;
        values.sdkVersion = kSdkVersion;
    });
}

}  // namespace quelt
