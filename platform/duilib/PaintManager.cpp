// The control-tree half of CPaintManagerUI: the root and its controls, focus, fonts,
// default attributes and notifications.

#include "duilib/PaintManager.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cwchar>

#include "duilib/Container.h"
#include "duilib/Control.h"
#include "duilib/detail/ControlTree.h"
#include "duilib/detail/Utf8.h"
#include "win32/Screen.h"
#include "win32/Thread.h"

namespace DuiLib {

namespace {

// Searches depth first, a control before its children, so the first match in tree order wins when
// names repeat. The name must not be null; the callers check that.
CControlUI* FindByName(CControlUI* control, LPCTSTR name) {
    if (control == nullptr) {
        return nullptr;
    }
    if (control->GetName() == name) {
        return control;
    }
    if (auto* container = static_cast<CContainerUI*>(control->GetInterface(L"Container"))) {
        for (int i = 0; i < container->GetCount(); ++i) {
            if (CControlUI* found = FindByName(container->GetItemAt(i), name)) {
                return found;
            }
        }
    }
    return nullptr;
}

// The index is passed by reference so that one count runs through the whole recursion, not one per
// container.
CControlUI* FindByClass(CControlUI* control, LPCTSTR controlClass, int& index) {
    if (control == nullptr) {
        return nullptr;
    }
    // The count drops only on a class match, thanks to the order of the tests. With index 2, the
    // first two matches lower it to 1 and 0, and the third is returned. The comparison is
    // case-sensitive.
    if (std::wcscmp(control->GetClass(), controlClass) == 0 && index-- == 0) {
        return control;
    }
    if (auto* container = static_cast<CContainerUI*>(control->GetInterface(L"Container"))) {
        for (int i = 0; i < container->GetCount(); ++i) {
            if (CControlUI* found = FindByClass(container->GetItemAt(i), controlClass, index)) {
                return found;
            }
        }
    }
    return nullptr;
}

// Accepts whatever control it is offered and leaves the point unread, so the choice rests with the
// tree walk and the flags given to it.
CControlUI* HitTest(CControlUI* control, LPVOID data) {
    (void)data;
    return control;
}

}  // namespace

CPaintManagerUI::CPaintManagerUI() {
    RegisterManager(this, true);
}

CPaintManagerUI::~CPaintManagerUI() {
    // Timers go first, while the controls they point to still exist.
    RemoveAllTimers();
    CControlUI* root = root_;
    // Cleared before the delete, so code that runs during the destruction finds no root instead of
    // a half-destroyed one.
    root_ = nullptr;
    delete root;
    focus_ = hover_ = pressed_ = nullptr;
    RegisterManager(this, false);
}

void CPaintManagerUI::Init(HWND hwnd, LPCTSTR name) {
    // Runs before hwnd_ changes, so the timers are dropped while the manager still holds the
    // window handle they were used with.
    RemoveAllTimers();
    hwnd_ = hwnd;
    paintDC_ = hwnd != nullptr ? GetDC(hwnd) : nullptr;
    name_ = name != nullptr ? name : L"";
    windowInitSent_ = false;
    layoutNeeded_ = true;
}

void CPaintManagerUI::SetMinInfo(int cx, int cy) {
    minInfo_.cx = cx;
    minInfo_.cy = cy;
}

void CPaintManagerUI::SetMaxInfo(int cx, int cy) {
    maxInfo_.cx = cx;
    maxInfo_.cy = cy;
}

void CPaintManagerUI::SetRoundCorner(int cx, int cy) {
    roundCorner_.cx = cx;
    roundCorner_.cy = cy;
}

SIZE CPaintManagerUI::GetInitSize() const {
    // The stored size is unscaled; each call applies the current DPI, so callers must not scale
    // the result again.
    return dpi_.Scale(initSize_);
}

// ---- Fonts ----------------------------------------------------------------------

int CPaintManagerUI::AddFont(const TFontInfo& font, int id, bool isDefault) {
    // A negative id appends; another id overwrites its slot or grows the list. With two fonts, id
    // 5 makes six slots, and slots 2 to 4 hold default-constructed fonts.
    int index = id >= 0 ? id : static_cast<int>(fonts_.size());
    if (index >= static_cast<int>(fonts_.size())) {
        fonts_.resize(static_cast<size_t>(index) + 1);
    }
    fonts_[static_cast<size_t>(index)] = font;
    // The first font added becomes the default even when it is not marked as such.
    if (isDefault || defaultFont_ < 0) {
        defaultFont_ = index;
    }
    NeedUpdate();
    return index;
}

const TFontInfo& CPaintManagerUI::GetDefaultFontInfo() const {
    // Static, so that a reference to it can be returned when no default font is set.
    static const TFontInfo kLibraryDefault;
    if (defaultFont_ >= 0 && defaultFont_ < static_cast<int>(fonts_.size())) {
        return fonts_[static_cast<size_t>(defaultFont_)];
    }
    return kLibraryDefault;
}

// The reference may point into the font list, so do not keep it across AddFont, which can move the
// elements. An index outside the list, such as the -1 a list starts with, gives the default font.
const TFontInfo& CPaintManagerUI::GetFontInfo(int index) const {
    if (index >= 0 && index < static_cast<int>(fonts_.size())) {
        return fonts_[static_cast<size_t>(index)];
    }
    return GetDefaultFontInfo();
}

int CPaintManagerUI::GetFontHeight(int index) const {
    return dpi_.Scale(GetFontInfo(index).size);
}

int CPaintManagerUI::GetFontAdvance(int index) const {
    // Half the font height, rounded up: 15 gives 8, and so does 16.
    return (GetFontHeight(index) + 1) / 2;
}

void CPaintManagerUI::AddDefaultAttributeList(LPCTSTR controlClass, LPCTSTR attributes) {
    if (controlClass == nullptr || attributes == nullptr) {
        return;
    }
    for (auto& entry : defaultAttributes_) {
        // Class names match without regard to case. A second call for a class replaces its whole
        // attribute string; nothing is merged.
        if (EqualsNoCase(entry.first, controlClass)) {
            entry.second = attributes;
            return;
        }
    }
    defaultAttributes_.emplace_back(controlClass, attributes);
}

std::wstring CPaintManagerUI::GetDefaultAttributeList(LPCTSTR controlClass) const {
    for (const auto& entry : defaultAttributes_) {
        if (EqualsNoCase(entry.first, controlClass)) {
            return entry.second;
        }
    }
    return L"";
}

// ---- Controls -------------------------------------------------------------------

bool CPaintManagerUI::AttachDialog(CControlUI* root) {
    if (root == nullptr) {
        return false;
    }
    // Attaching the current root again must not delete it, hence the comparison. A different root
    // is owned by the manager and is deleted here.
    if (root_ != nullptr && root_ != root) {
        CControlUI* old = root_;
        root_ = nullptr;
        delete old;
    }
    // These may still point into the tree just deleted.
    focus_ = hover_ = pressed_ = nullptr;
    root_ = root;
    layoutNeeded_ = true;
    return InitControls(root_, nullptr);
}

bool CPaintManagerUI::InitControls(CControlUI* control, CControlUI* parent) {
    if (control == nullptr) {
        return false;
    }
    // A null parent means the control keeps the parent it already has.
    control->SetManager(this, parent != nullptr ? parent : control->GetParent(), true);
    if (parent == nullptr && control->GetParent() == nullptr) {
        // The root has no parent to call its initialisation.
        control->Init();
    }
    NeedUpdate();
    return true;
}

// Makes the manager forget a control and everything inside it, so that no focus, hover or pressed
// pointer and no timer refers to them afterwards. The controls themselves are not deleted here.
void CPaintManagerUI::ReapObjects(CControlUI* control) {
    if (control == nullptr) {
        return;
    }
    if (focus_ != nullptr && detail::IsWithin(focus_, control)) {
        focus_ = nullptr;
    }
    if (hover_ != nullptr && detail::IsWithin(hover_, control)) {
        hover_ = nullptr;
    }
    if (pressed_ != nullptr && detail::IsWithin(pressed_, control)) {
        pressed_ = nullptr;
    }
    // Collected into a separate list first, so that KillTimer can change timers_ without upsetting
    // the loop over it.
    std::vector<ControlTimer> doomed;
    for (const ControlTimer& timer : timers_) {
        if (detail::IsWithin(timer.control, control)) {
            doomed.push_back(timer);
        }
    }
    for (const ControlTimer& timer : doomed) {
        KillTimer(timer.control, timer.localId);
    }
    if (root_ == control) {
        root_ = nullptr;
    }
}

CControlUI* CPaintManagerUI::FindControl(LPCTSTR name) const {
    if (name == nullptr || *name == L'\0') {
        return nullptr;
    }
    return FindByName(root_, name);
}

// A null parent searches from the root.
CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* parent, LPCTSTR name) const {
    if (name == nullptr || *name == L'\0') {
        return nullptr;
    }
    return FindByName(parent != nullptr ? parent : root_, name);
}

CControlUI* CPaintManagerUI::FindSubControlByClass(CControlUI* parent, LPCTSTR controlClass,
                                                   int index) const {
    if (controlClass == nullptr) {
        return nullptr;
    }
    return FindByClass(parent != nullptr ? parent : root_, controlClass, index);
}

CControlUI* CPaintManagerUI::FindControl(POINT pt) const {
    if (root_ == nullptr) {
        return nullptr;
    }
    // The hit test needs current positions, so a pending layout is brought up to date first. That
    // changes the manager, hence the cast in a const method.
    const_cast<CPaintManagerUI*>(this)->UpdateLayout();
    return root_->FindControl(HitTest, &pt,
                              UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST | UIFIND_ENABLED);
}

void CPaintManagerUI::SetFocus(CControlUI* control) {
    if (control == focus_) {
        return;
    }
    // A control that is foreign, hidden or disabled is refused and the focus stays where it was.
    // Null passes and simply clears the focus.
    if (control != nullptr &&
        (control->GetManager() != this || !control->IsVisible() || !control->IsEnabled())) {
        return;
    }
    if (CControlUI* old = focus_) {
        // Cleared before the old control hears of it, so a handler that asks for the focus no
        // longer finds that control.
        focus_ = nullptr;
        TEventUI event;
        event.Type = UIEVENT_KILLFOCUS;
        // The event names the control about to gain the focus, null when the focus is only
        // cleared, while the notification names the one losing it.
        event.pSender = control;
        old->Event(event);
        SendNotify(old, DUI_MSGTYPE_KILLFOCUS);
    }
    if (control != nullptr) {
        // Set before the event and the notification, so their handlers already see the new focus.
        focus_ = control;
        TEventUI event;
        event.Type = UIEVENT_SETFOCUS;
        event.pSender = control;
        control->Event(event);
        SendNotify(control, DUI_MSGTYPE_SETFOCUS);
    }
}

// ---- Notifications and filters -----------------------------------------------------

bool CPaintManagerUI::AddNotifier(INotifyUI* notifier) {
    // Refusing duplicates ensures that a notifier gets a notification once.
    if (notifier == nullptr ||
        std::find(notifiers_.begin(), notifiers_.end(), notifier) != notifiers_.end()) {
        return false;
    }
    notifiers_.push_back(notifier);
    return true;
}

bool CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) {
    auto it = std::find(notifiers_.begin(), notifiers_.end(), notifier);
    if (it == notifiers_.end()) {
        return false;
    }
    notifiers_.erase(it);
    return true;
}

void CPaintManagerUI::SendNotify(CControlUI* control, LPCTSTR type, WPARAM wParam, LPARAM lParam) {
    TNotifyUI msg;
    msg.sType = type != nullptr ? type : L"";
    msg.pSender = control;
    msg.wParam = wParam;
    msg.lParam = lParam;
    // The position is the last one the manager recorded, not one read now. The other overload adds
    // the virtual window name and the time.
    msg.ptMouse = lastMouse_;
    SendNotify(msg);
}

void CPaintManagerUI::SendNotify(TNotifyUI& msg) {
    // The sender's attribute overwrites a name set by the caller; only a message without a sender
    // keeps its own.
    if (msg.pSender != nullptr) {
        msg.sVirtualWnd = msg.pSender->GetCustomAttribute(L"virtualwnd");
    }
    msg.dwTimestamp = GetTickCount();
    // A notifier may remove itself or others while handling: walk a copy.
    std::vector<INotifyUI*> notifiers = notifiers_;
    for (INotifyUI* notifier : notifiers) {
        // The live list is checked again because an earlier handler may have removed this
        // notifier, and perhaps destroyed it. One added meanwhile is not in the copy and waits for
        // the next notification.
        if (std::find(notifiers_.begin(), notifiers_.end(), notifier) != notifiers_.end()) {
            notifier->Notify(msg);
        }
    }
}

bool CPaintManagerUI::AddPreMessageFilter(IMessageFilterUI* filter) {
    if (filter == nullptr || std::find(preFilters_.begin(), preFilters_.end(), filter) != preFilters_.end()) {
        return false;
    }
    preFilters_.push_back(filter);
    return true;
}

// Only the pointer is dropped; the filter stays with its owner. False means it was not registered.
bool CPaintManagerUI::RemovePreMessageFilter(IMessageFilterUI* filter) {
    auto it = std::find(preFilters_.begin(), preFilters_.end(), filter);
    if (it == preFilters_.end()) {
        return false;
    }
    preFilters_.erase(it);
    return true;
}

bool CPaintManagerUI::AddMessageFilter(IMessageFilterUI* filter) {
    // Duplicates are checked within this list only, so a filter may also be registered as a
    // pre-message filter.
    if (filter == nullptr || std::find(filters_.begin(), filters_.end(), filter) != filters_.end()) {
        return false;
    }
    filters_.push_back(filter);
    return true;
}

bool CPaintManagerUI::RemoveMessageFilter(IMessageFilterUI* filter) {
    auto it = std::find(filters_.begin(), filters_.end(), filter);
    if (it == filters_.end()) {
        return false;
    }
    filters_.erase(it);
    return true;
}

}  // namespace DuiLib
