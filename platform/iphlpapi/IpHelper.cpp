/*
 * Lists the interfaces, works out the table's size and either reports that size or fills the
 * caller's buffer. Each call lists afresh, so a size from an earlier call can be too small by the
 * next.
 */
#include "iphlpapi/IpHelper.h"

#include <cstddef>
#include <cstring>

#include "iphlpapi/NetInterfaces.h"
#include "winbase/Utf8.h"
#include "winbase/WinBase.h"

DWORD GetInterfaceInfo(PIP_INTERFACE_INFO table, ULONG* size) {
    if (!size)
        return ERROR_INVALID_PARAMETER;
    std::vector<iphlpapi::NetInterface> interfaces = iphlpapi::ListNetInterfaces();
    size_t needed = offsetof(IP_INTERFACE_INFO, Adapter) + interfaces.size() * sizeof(IP_ADAPTER_INDEX_MAP);
    // With no interfaces the size is still that of the whole structure, which includes one entry.
    needed = needed < sizeof(IP_INTERFACE_INFO) ? sizeof(IP_INTERFACE_INFO) : needed;
    if (!table || *size < needed) {
        *size = static_cast<ULONG>(needed);
        return ERROR_INSUFFICIENT_BUFFER;
    }
    std::memset(table, 0, needed);
    table->NumAdapters = static_cast<LONG>(interfaces.size());
    for (size_t k = 0; k < interfaces.size(); ++k) {
        IP_ADAPTER_INDEX_MAP& entry = table->Adapter[k];
        entry.Index = interfaces[k].index;
        std::wstring name = winbase::Utf8ToWide(interfaces[k].name);
        // Cut to 127 characters, leaving room for the terminator.
        name.resize(std::min(name.size(), MAX_ADAPTER_NAME - 1));
        std::wmemcpy(entry.Name, name.c_str(), name.size() + 1);
    }
    return NO_ERROR;
}
