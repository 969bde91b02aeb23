/*
 * Packs a launch link into a WM_COPYDATA record and unpacks it again, checking tag, pointer and
 * size before any byte is copied.
 */
#include "core/CopyDataLink.h"

#include <cstring>

#include "core/Log.h"
#include "core/Text.h"

bool ReadCopiedLaunchLink(const COPYDATASTRUCT* record, std::wstring& link) {
    if (!record || record->dwData != kCopyDataLaunchLinkTag || !record->lpData)
        return false;
    DWORD bytes = record->cbData;
    if (bytes < 2 || bytes > kCopyDataMaxBytes || bytes % 2 != 0)
        return false;
    // Copying into an own buffer avoids relying on the alignment of the sender's bytes. The size
    // check above makes the division exact: 10 bytes give 5 units.
    std::u16string units(bytes / 2, u'\0');
    std::memcpy(units.data(), record->lpData, bytes);
    auto end = units.find(u'\0');
    if (end != std::u16string::npos)
        units.resize(end);
    link = Utf16ToWide(units);
    return true;
}

bool TakeCopiedLaunchLink(LPARAM lParam, std::wstring& link) {
    if (ReadCopiedLaunchLink(reinterpret_cast<const COPYDATASTRUCT*>(lParam), link))
        return true;
    LOGW << "ignored a copy-data record that is no launch link";
    return false;
}

COPYDATASTRUCT MakeLaunchLinkRecord(const std::wstring& link, std::u16string& storage) {
    storage = WideToUtf16(link);
    storage.push_back(u'\0');
    COPYDATASTRUCT record;
    record.dwData = kCopyDataLaunchLinkTag;
    // The size is in bytes and includes the terminator: a 4-unit link gives (4 + 1) * 2 = 10.
    record.cbData = static_cast<DWORD>(storage.size() * sizeof(char16_t));
    record.lpData = storage.data();
    return record;
}
