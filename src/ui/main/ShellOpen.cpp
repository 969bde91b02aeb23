/*
 * Gives an address to ShellExecuteW only after a case-sensitive prefix check at position 0; a
 * refused one goes through RedactUrl before it reaches the log.
 */
#include "ui/main/ShellOpen.h"

#include "core/Log.h"
#include "core/Redact.h"
#include "win32/Shell.h"
#include "win32/Types.h"

namespace {

bool IsWebAddress(const std::wstring& url) {
    return url.rfind(L"http://", 0) == 0 || url.rfind(L"https://", 0) == 0;
}

}  // namespace

bool OpenWebAddressInShell(const std::wstring& url) {
    if (!IsWebAddress(url)) {
        LOGE << "not opened, no web address: " << hlog::RedactUrl(url);
        return false;
    }
    ShellExecuteW(nullptr, L"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return true;
}
