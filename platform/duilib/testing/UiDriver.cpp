/*
 * Plays a user's input into the library's windows and reports what came of it. An action on a
 * named control goes through Locate, which turns the name into a client point or a refusal, and
 * then through Deliver, which hands over each message synchronously. Actions meant for a modal run
 * wait in a queue: the observer callback posts the window's handle to a hidden driver window, and
 * the run's own loop brings that message back to DriverProc, which runs the matching action. The
 * static callbacks reach the driver through one global pointer, so the constructor and destructor
 * must keep it in step with the observer.
 */
#include "duilib/testing/UiDriver.h"

#include <algorithm>
#include <stdexcept>

#include "duilib/Option.h"
#include "duilib/Text.h"
#include "duilib/detail/ControlTree.h"
#include "duilib/detail/Utf8.h"
#include "duilib/detail/WindowEvents.h"
#include "win32/Activation.h"
#include "win32/Message.h"
#include "win32/Window.h"
#include "win32/WindowClass.h"
#include "win32/WindowPlacement.h"
#include "win32/testing/Pump.h"

namespace DuiLib::testing {

namespace {

constexpr LPCWSTR kDriverClass = L"DuiTestDriver";
constexpr UINT kRunActions = WM_APP + 0x3D1;

// Set while a driver lives. The window procedure and the modal-run observer are plain functions
// without an instance, so they find the driver here and do nothing when it is null.
UiDriver* g_driver = nullptr;

std::string Narrow(const std::wstring& text) {
    return detail::ToUtf8(text);
}

// Packs x into the low word and y into the high word, 16 bits each: (10, 20) becomes 0x0014000A. A
// negative coordinate keeps its two's complement form, so -5 travels as 0xFFFB.
LPARAM PointLParam(POINT pt) {
    return MAKELPARAM(static_cast<unsigned>(pt.x), static_cast<unsigned>(pt.y));
}

// The character a key gives when translated, 0 for none.
wchar_t CharacterOf(WPARAM virtualKey) {
    switch (virtualKey) {
        case VK_RETURN:
            return L'\r';
        case VK_BACK:
            return L'\b';
        case VK_ESCAPE:
            return 0x1B;
        case VK_TAB:
            return L'\t';
        case VK_SPACE:
            return L' ';
        default:
            return 0;
    }
}

struct ClassSearch {
    std::wstring className;
    std::vector<UiWindow>* out;
};

BOOL CollectByClass(HWND hwnd, LPARAM lParam) {
    auto* search = reinterpret_cast<ClassSearch*>(lParam);
    wchar_t name[256] = {};
    GetClassNameW(hwnd, name, 256);
    if (search->className == name) {
        search->out->emplace_back(hwnd);
    }
    // TRUE keeps the enumeration going after a match, so FindAll gets every window of the class in
    // the order EnumWindows visits them.
    return TRUE;
}

}  // namespace

// ---- UiWindow ---------------------------------------------------------------------

bool UiWindow::IsOpen() const {
    return hwnd_ != nullptr && IsWindow(hwnd_);
}

bool UiWindow::IsShown() const {
    return IsOpen() && IsWindowVisible(hwnd_);
}

bool UiWindow::IsEnabled() const {
    return IsOpen() && IsWindowEnabled(hwnd_);
}

std::wstring UiWindow::ClassName() const {
    wchar_t name[256] = {};
    if (IsOpen()) {
        GetClassNameW(hwnd_, name, 256);
    }
    return name;
}

std::wstring UiWindow::Title() const {
    wchar_t title[512] = {};
    if (IsOpen()) {
        GetWindowTextW(hwnd_, title, 512);
    }
    return title;
}

RECT UiWindow::Rect() const {
    RECT rc;
    if (IsOpen()) {
        GetWindowRect(hwnd_, &rc);
    }
    return rc;
}

DWORD UiWindow::Style() const {
    return IsOpen() ? static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE)) : 0;
}

DWORD UiWindow::ExStyle() const {
    return IsOpen() ? static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)) : 0;
}

CPaintManagerUI* UiWindow::Manager() const {
    return IsOpen() ? CPaintManagerUI::FromWindow(hwnd_) : nullptr;
}

CControlUI* UiWindow::Control(LPCTSTR name) const {
    CPaintManagerUI* manager = Manager();
    return manager != nullptr ? manager->FindControl(name) : nullptr;
}

std::wstring UiWindow::Text(LPCTSTR name) const {
    CControlUI* control = Control(name);
    return control != nullptr ? control->GetText() : L"";
}

bool UiWindow::IsControlVisible(LPCTSTR name) const {
    CControlUI* control = Control(name);
    return control != nullptr && control->IsVisible();
}

bool UiWindow::IsControlEnabled(LPCTSTR name) const {
    CControlUI* control = Control(name);
    return control != nullptr && control->IsEnabled();
}

bool UiWindow::IsSelected(LPCTSTR name) const {
    auto* option = ControlAs<COptionUI>(name, L"Option");
    return option != nullptr && option->IsSelected();
}

bool UiWindow::HasFocus(LPCTSTR name) const {
    CControlUI* control = Control(name);
    return control != nullptr && Manager()->GetFocus() == control;
}

// The checks run from the most basic to the most specific, so the reason given is the first
// obstacle met. The manager comes last because the input methods look controls up through it.
Outcome UiWindow::CheckUsable() const {
    if (!IsOpen()) {
        return Outcome::Refused("the window is not open");
    }
    if (!IsWindowVisible(hwnd_)) {
        return Outcome::Refused("the window " + Narrow(ClassName()) + " is hidden");
    }
    if (!IsWindowEnabled(hwnd_)) {
        return Outcome::Refused("the window " + Narrow(ClassName()) +
                                " is disabled (a modal window runs over it?)");
    }
    if (Manager() == nullptr) {
        return Outcome::Refused("the window " + Narrow(ClassName()) + " has no paint manager");
    }
    return Outcome::Done();
}

// Sets `control` and `centre` for the caller, who may use them only when the outcome is Done: some
// refusals come after `control` has been assigned, and `centre` is filled only near the end.
Outcome UiWindow::Locate(LPCTSTR name, CControlUI*& control, POINT& centre) const {
    Outcome usable = CheckUsable();
    if (!usable) {
        return usable;
    }
    CPaintManagerUI* manager = Manager();
    control = manager->FindControl(name);
    std::string label = Narrow(name != nullptr ? name : L"");
    if (control == nullptr) {
        return Outcome::Refused("no control \"" + label + "\" in " + Narrow(ClassName()));
    }
    // The layout is brought up to date before visibility and position are read, so that the centre
    // comes from current positions and not from those before a pending change.
    manager->UpdateLayout();
    if (!control->IsVisible()) {
        return Outcome::Refused("control \"" + label + "\" is hidden");
    }
    RECT rc = control->GetPos();
    if (IsRectEmptyArea(rc)) {
        return Outcome::Refused("control \"" + label + "\" has no area in the layout");
    }
    centre.x = (rc.left + rc.right) / 2;
    centre.y = (rc.top + rc.bottom) / 2;
    // The control found at the centre must be the wanted one or lie within it, otherwise the click
    // would land elsewhere. A disabled control skips this test and its click is still delivered.
    CControlUI* hit = manager->FindControl(centre);
    if (control->IsEnabled() && (hit == nullptr || !detail::IsWithin(hit, control))) {
        std::string other = hit != nullptr ? Narrow(hit->GetName()) : std::string("nothing");
        return Outcome::Refused("control \"" + label + "\" is covered by \"" + other + "\"");
    }
    return Outcome::Done();
}

// Gives the message to the library's translation first, as its message loop does, and sends it to
// the window only if that did not consume it. SendMessageW returns when the handler is done, so a
// click whose handler starts a modal run comes back only after that run ends.
void UiWindow::Deliver(UINT message, WPARAM wParam, LPARAM lParam) const {
    // An earlier message of the same action may have destroyed the window, for example a press
    // before its release; the rest of the sequence is then dropped quietly.
    if (!IsWindow(hwnd_)) {
        return;
    }
    MSG msg;
    msg.hwnd = hwnd_;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    if (!CPaintManagerUI::TranslateMessage(&msg)) {
        SendMessageW(hwnd_, message, wParam, lParam);
    }
}

Outcome UiWindow::Click(LPCTSTR name) {
    CControlUI* control = nullptr;
    POINT centre;
    Outcome located = Locate(name, control, centre);
    if (!located) {
        return located;
    }
    return ClickAt(centre);
}

// Sends move, press and release in the order a real mouse gives them. Done means the input was
// handed over; it tells nothing about what the window made of it.
Outcome UiWindow::ClickAt(POINT client) {
    Outcome usable = CheckUsable();
    if (!usable) {
        return usable;
    }
    LPARAM at = PointLParam(client);
    Deliver(WM_MOUSEMOVE, 0, at);
    // The press carries the left-button flag as held, while the release carries 0 because the
    // button is up by then.
    Deliver(WM_LBUTTONDOWN, 0x0001, at);
    Deliver(WM_LBUTTONUP, 0, at);
    return Outcome::Done();
}

Outcome UiWindow::RightClick(LPCTSTR name) {
    CControlUI* control = nullptr;
    POINT centre;
    Outcome located = Locate(name, control, centre);
    if (!located) {
        return located;
    }
    LPARAM at = PointLParam(centre);
    Deliver(WM_MOUSEMOVE, 0, at);
    Deliver(WM_RBUTTONDOWN, 0x0002, at);
    Deliver(WM_RBUTTONUP, 0, at);
    return Outcome::Done();
}

Outcome UiWindow::Hover(LPCTSTR name) {
    CControlUI* control = nullptr;
    POINT centre;
    Outcome located = Locate(name, control, centre);
    if (!located) {
        return located;
    }
    Deliver(WM_MOUSEMOVE, 0, PointLParam(centre));
    return Outcome::Done();
}

Outcome UiWindow::Wheel(LPCTSTR name, int delta) {
    CControlUI* control = nullptr;
    POINT centre;
    Outcome located = Locate(name, control, centre);
    if (!located) {
        return located;
    }
    // Wheel messages carry screen coordinates, unlike the other mouse messages here, which use
    // client ones.
    POINT screen = centre;
    ClientToScreen(hwnd_, &screen);
    // The signed delta goes into the high word: -120 becomes 0xFF88 and then 0xFF880000. Widening
    // to DWORD before the shift keeps it out of signed int arithmetic, where it would overflow.
    Deliver(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<DWORD>(static_cast<WORD>(delta)) << 16),
            PointLParam(screen));
    return Outcome::Done();
}

Outcome UiWindow::Type(LPCTSTR name, const std::wstring& text) {
    CControlUI* control = Control(name);
    // A missing control takes this branch too, so that Click supplies the refusal with its reason.
    if (control == nullptr || Manager()->GetFocus() != control) {
        Outcome clicked = Click(name);
        if (!clicked) {
            return clicked;
        }
        // The click may have closed the window or rebuilt its layout, so the control and manager
        // are looked up again rather than used through old pointers.
        control = Control(name);
        if (control == nullptr || Manager() == nullptr || Manager()->GetFocus() != control) {
            return Outcome::Refused("control \"" + Narrow(name) + "\" does not take the focus");
        }
    }
    for (wchar_t ch : text) {
        // Handling any character can close the window, so this is tested before each one; the
        // characters already delivered are not taken back.
        if (!IsOpen()) {
            return Outcome::Refused("the window closed while typing");
        }
        Deliver(WM_CHAR, static_cast<WPARAM>(ch), 1);
    }
    return Outcome::Done();
}

Outcome UiWindow::PressKey(WPARAM virtualKey) {
    Outcome usable = CheckUsable();
    if (!usable) {
        return usable;
    }
    Deliver(WM_KEYDOWN, virtualKey, 1);
    // Keys outside CharacterOf's table, such as the arrows, send no character. If the key down
    // closed the window, as Escape may, Deliver drops what follows and the outcome is still Done.
    wchar_t ch = CharacterOf(virtualKey);
    if (ch != 0) {
        Deliver(WM_CHAR, static_cast<WPARAM>(ch), 1);
    }
    // The key-up lParam has a repeat count of 1 and its two top bits set: the key was down before
    // and is now being released.
    Deliver(WM_KEYUP, virtualKey, static_cast<LPARAM>(0xC0000001u));
    return Outcome::Done();
}

// Clicks at most once and then checks the result. An option already in the wanted state gets no
// input at all, and one that keeps its state after the click gives a refusal.
Outcome UiWindow::Select(LPCTSTR name, bool selected) {
    auto* option = ControlAs<COptionUI>(name, L"Option");
    if (option == nullptr) {
        return Outcome::Refused("no option or check box \"" + Narrow(name) + "\"");
    }
    if (option->IsSelected() == selected) {
        return Outcome::Done();
    }
    Outcome clicked = Click(name);
    if (!clicked) {
        return clicked;
    }
    // Looked up afresh, since the click's handlers may have replaced the control.
    option = ControlAs<COptionUI>(name, L"Option");
    if (option == nullptr || option->IsSelected() != selected) {
        return Outcome::Refused("a click did not change \"" + Narrow(name) + "\"");
    }
    return Outcome::Done();
}

Outcome UiWindow::ClickLink(LPCTSTR name, int index) {
    CControlUI* control = nullptr;
    POINT centre;
    Outcome located = Locate(name, control, centre);
    if (!located) {
        return located;
    }
    auto* text = static_cast<CTextUI*>(control->GetInterface(L"Text"));
    if (text == nullptr) {
        return Outcome::Refused("control \"" + Narrow(name) + "\" shows no links");
    }
    // An empty rectangle is taken to mean that there is no link of this index. Otherwise the
    // link's own centre is clicked, which can differ from the control's centre found by Locate.
    RECT link = text->GetLinkRect(index);
    if (IsRectEmptyArea(link)) {
        return Outcome::Refused("control \"" + Narrow(name) + "\" has no link " + std::to_string(index));
    }
    POINT at;
    at.x = (link.left + link.right) / 2;
    at.y = (link.top + link.bottom) / 2;
    return ClickAt(at);
}

Outcome UiWindow::CloseBox() {
    Outcome usable = CheckUsable();
    if (!usable) {
        return usable;
    }
    Deliver(WM_SYSCOMMAND, SC_CLOSE, 0);
    return Outcome::Done();
}

// ---- UiDriver ---------------------------------------------------------------------

UiDriver::UiDriver() {
    // Thrown before anything is registered, so a failed second driver leaves the first one's
    // window, pointer and observer untouched.
    if (g_driver != nullptr) {
        throw std::logic_error("one UiDriver at a time");
    }
    WNDCLASSEXW wc;
    wc.lpfnWndProc = &UiDriver::DriverProc;
    wc.lpszClassName = kDriverClass;
    RegisterClassExW(&wc);
    // Never shown; it exists to receive posted messages. Any loop on this thread dispatches them,
    // including the loop of a modal run.
    messageWindow_ =
        CreateWindowExW(0, kDriverClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    g_driver = this;
    detail::SetModalRunObserver(&UiDriver::OnModalRun);
}

UiDriver::~UiDriver() {
    // The observer goes first, so that no modal run can call into a driver being torn down. With
    // the pointer cleared, messages during DestroyWindow fall through to the default procedure.
    detail::SetModalRunObserver(nullptr);
    g_driver = nullptr;
    if (messageWindow_ != nullptr) {
        DestroyWindow(messageWindow_);
    }
}

UiWindow UiDriver::Find(LPCTSTR className) const {
    std::vector<UiWindow> all = FindAll(className);
    return all.empty() ? UiWindow() : all.front();
}

std::vector<UiWindow> UiDriver::FindAll(LPCTSTR className) const {
    std::vector<UiWindow> found;
    ClassSearch search{className != nullptr ? className : L"", &found};
    EnumWindows(&CollectByClass, reinterpret_cast<LPARAM>(&search));
    return found;
}

// Must be called before the input that opens the window, because that input blocks until the modal
// run ends. Several actions for one class are used up in the order given, one per run.
void UiDriver::WhenModal(LPCTSTR className, std::function<void(UiWindow&)> action) {
    pending_.push_back(Pending{className != nullptr ? className : L"", std::move(action)});
}

size_t UiDriver::PendingActions() const {
    return pending_.size();
}

void UiDriver::OnModalRun(HWND window) {
    if (g_driver != nullptr && g_driver->messageWindow_ != nullptr) {
        // Posted, not called: the run's loop has not started yet, and the action has to execute
        // inside it.
        PostMessageW(g_driver->messageWindow_, kRunActions, reinterpret_cast<WPARAM>(window), 0);
    }
}

LRESULT UiDriver::DriverProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kRunActions && g_driver != nullptr) {
        g_driver->RunActionsFor(reinterpret_cast<HWND>(wParam));
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void UiDriver::RunActionsFor(HWND window) {
    UiWindow target(window);
    // The window may have closed between the post and its handling.
    if (!target.IsOpen()) {
        return;
    }
    std::wstring className = target.ClassName();
    auto it = std::find_if(pending_.begin(), pending_.end(),
                           [&](const Pending& pending) { return pending.className == className; });
    if (it == pending_.end()) {
        return;
    }
    // The action is moved out and its entry erased before the call. It may queue further actions
    // or start a nested modal run, which would change `pending_` under the iterator or run the
    // same action twice.
    std::function<void(UiWindow&)> action = std::move(it->action);
    pending_.erase(it);
    action(target);
}

int UiDriver::Pump() {
    int handled = 0;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // The quit request is put back and the loop left at once; going on would fetch the same
        // request again without end. It is not counted as handled.
        if (msg.message == WM_QUIT && msg.hwnd == nullptr) {
            // Leave the quit request to the thread's own loop.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (!CPaintManagerUI::TranslateMessage(&msg)) {
            DispatchMessageW(&msg);
        }
        ++handled;
    }
    return handled;
}

bool UiDriver::PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound) {
    return win32::testing::PumpUntil(
        [&] {
            // Messages that are ready are handled before each test, so the condition sees their
            // effects.
            Pump();
            return condition();
        },
        bound);
}

Outcome UiDriver::ClickTrayIcon(HWND owner, UINT mouseMessage) {
    for (const CTrayIcon* icon : TrayIcons()) {
        if (icon->GetHWND() == owner) {
            // Imitates the shell's callback: the icon's own message with its id in wParam and the
            // mouse message in lParam. CheckUsable is not consulted, so a hidden owner can still
            // be reached through its icon.
            SendMessageW(owner, icon->GetMessageId(), icon->GetIconId(), static_cast<LPARAM>(mouseMessage));
            return Outcome::Done();
        }
    }
    return Outcome::Refused("the window has no icon in the notification area");
}

std::vector<const CTrayIcon*> UiDriver::TrayIcons() {
    return detail::ShownTrayIcons();
}

// ---- NotificationLog ----------------------------------------------------------------

NotificationLog::NotificationLog(CPaintManagerUI* manager) : manager_(manager) {
    if (manager_ != nullptr) {
        manager_->AddNotifier(this);
    }
}

NotificationLog::~NotificationLog() {
    // The manager may have been destroyed before the log. Its address is therefore looked for
    // among the live managers before it is dereferenced.
    std::vector<CPaintManagerUI*> live = CPaintManagerUI::GetPaintManagers();
    if (manager_ != nullptr && std::find(live.begin(), live.end(), manager_) != live.end()) {
        manager_->RemoveNotifier(this);
    }
}

void NotificationLog::Notify(TNotifyUI& msg) {
    // Names are copied into the entry, so it stays readable after the sender is deleted. Without a
    // sender the entry ends at the colon.
    entries_.push_back(msg.sType + L":" + (msg.pSender != nullptr ? msg.pSender->GetName() : L""));
}

std::vector<std::wstring> NotificationLog::Senders(LPCTSTR type) const {
    std::vector<std::wstring> senders;
    // The colon belongs to the prefix, so asking for "item" does not match "itemselect:list". For
    // "click", the entry "click:ok" yields "ok".
    std::wstring prefix = std::wstring(type) + L":";
    for (const std::wstring& entry : entries_) {
        if (entry.compare(0, prefix.size(), prefix) == 0) {
            senders.push_back(entry.substr(prefix.size()));
        }
    }
    return senders;
}

}  // namespace DuiLib::testing
