/*
 * Lays the adapter list out in one caller-supplied buffer: first an array of entries, then a pool
 * of address nodes for adapters with more than one IPv4 address. The size is computed before
 * anything is written, and the links are plain pointers into that buffer, so a list copied
 * elsewhere still points at the old place.
 */
#include "win32/IpHelper.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "win32/NetworkFacts.h"

namespace {

using win32::facts::AdapterKind;
using win32::facts::NetworkAdapter;

UINT TypeOf(const NetworkAdapter& adapter) {
    switch (adapter.kind) {
        case AdapterKind::Ethernet:
            return MIB_IF_TYPE_ETHERNET;
        case AdapterKind::Wireless:
            return IF_TYPE_IEEE80211;
        case AdapterKind::Other:
            break;
    }
    return MIB_IF_TYPE_OTHER;
}

// N comes from the array itself; longer text is cut to N - 1 characters to leave room for the
// terminator.
template <size_t N>
void CopyText(char (&target)[N], const std::string& text) {
    size_t count = std::min(text.size(), N - 1);
    std::memcpy(target, text.data(), count);
    target[count] = '\0';
}

std::string NarrowGuidText(const GUID& guid) {
    wchar_t wide[40] = {};
    StringFromGUID2(guid, wide, 40);
    return std::string(wide, wide + std::wcslen(wide));  // hexadecimal digits and punctuation only
}

}  // namespace

DWORD GetAdaptersInfo(PIP_ADAPTER_INFO info, ULONG* size) {
    if (size == nullptr)
        return ERROR_INVALID_PARAMETER;
    std::vector<NetworkAdapter> adapters = win32::facts::NetworkAdapters();
    if (adapters.empty())
        return ERROR_NO_DATA;
    // Each adapter's further addresses follow the entries.
    size_t extraAddresses = 0;
    // The first address sits inside the entry. Adapters with 1 and 3 addresses need 0 + 2 further
    // nodes.
    for (const NetworkAdapter& adapter : adapters)
        extraAddresses += adapter.ipv4.empty() ? 0 : adapter.ipv4.size() - 1;
    const size_t needed = adapters.size() * sizeof(IP_ADAPTER_INFO) + extraAddresses * sizeof(IP_ADDR_STRING);
    // The adapters are read afresh on each call, so the size needed may differ when the caller
    // retries.
    if (info == nullptr || *size < needed) {
        *size = static_cast<ULONG>(needed);
        return ERROR_BUFFER_OVERFLOW;
    }
    // Fields not set below, such as the hardware address and DhcpEnabled, read as zero, and each
    // address chain ends in a null Next.
    std::memset(info, 0, needed);
    // The pool starts right after the last entry; `more` runs on across adapters and is not reset.
    auto* more = reinterpret_cast<IP_ADDR_STRING*>(info + adapters.size());
    for (size_t k = 0; k < adapters.size(); ++k) {
        const NetworkAdapter& adapter = adapters[k];
        IP_ADAPTER_INFO& entry = info[k];
        entry.Next = k + 1 < adapters.size() ? &info[k + 1] : nullptr;
        entry.ComboIndex = static_cast<DWORD>(k + 1);
        entry.Index = static_cast<DWORD>(k + 1);
        CopyText(entry.AdapterName, NarrowGuidText(adapter.guid));
        CopyText(entry.Description, adapter.name);
        entry.Type = TypeOf(adapter);
        CopyText(entry.IpAddressList.IpAddress.String, adapter.ipv4.empty() ? "0.0.0.0" : adapter.ipv4[0]);
        CopyText(entry.IpAddressList.IpMask.String, "0.0.0.0");
        CopyText(entry.GatewayList.IpAddress.String, "0.0.0.0");
        CopyText(entry.GatewayList.IpMask.String, "0.0.0.0");
        entry.CurrentIpAddress = nullptr;
        // `last` is the tail of this adapter's chain, so addresses keep their order.
        IP_ADDR_STRING* last = &entry.IpAddressList;
        for (size_t a = 1; a < adapter.ipv4.size(); ++a) {
            CopyText(more->IpAddress.String, adapter.ipv4[a]);
            CopyText(more->IpMask.String, "0.0.0.0");
            last->Next = more;
            last = more++;
        }
    }
    return ERROR_SUCCESS;
}
