/*
 * Keeps named handlers and forwards a notification to the one whose name it carries. Handlers are
 * borrowed pointers, so remove one before destroying it.
 */
#include "duilib/Notify.h"

namespace DuiLib {

bool CNotifyPump::AddVirtualWnd(const std::wstring& name, CNotifyPump* pump) {
    for (const auto& entry : virtualWnds_) {
        if (entry.first == name) {
            return false;
        }
    }
    virtualWnds_.emplace_back(name, pump);
    return true;
}

bool CNotifyPump::RemoveVirtualWnd(const std::wstring& name) {
    for (auto it = virtualWnds_.begin(); it != virtualWnds_.end(); ++it) {
        if (it->first == name) {
            virtualWnds_.erase(it);
            return true;
        }
    }
    return false;
}

bool CNotifyPump::NotifyPump(TNotifyUI& msg) {
    if (msg.sVirtualWnd.empty()) {
        return false;
    }
    for (const auto& entry : virtualWnds_) {
        // An entry with a null handler is passed over, giving the same false as an unknown name.
        if (entry.first == msg.sVirtualWnd && entry.second != nullptr) {
            entry.second->OnVirtualNotify(msg);
            return true;
        }
    }
    return false;
}

}  // namespace DuiLib
