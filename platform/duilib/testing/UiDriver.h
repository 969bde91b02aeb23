#pragma once
// The test driver of the window library: finds open windows by class name and works
// their controls by name the way a user does, through the window's messages (mouse
// presses and releases at a control's centre, typed characters, keys), so every
// notification takes the path of real input: the pre-message filters, the window's
// HandleMessage and HandleCustomMessage, the library's default keys (Escape closes), the
// paint manager's filters, the control, then Notify. It refuses
// (with a reason) what a user could not do: acting on a closed, hidden or disabled
// window, or on a control that is missing, hidden or covered. A disabled control takes
// the click and does nothing, as on screen.
//
// Code under test usually blocks in a modal run; WhenModal runs a test's action inside
// the run of the next window of a class, once. Pump and PumpUntil run the thread's
// messages with the library's translation (its pre-message filters).
// One UiDriver at a time; the thread that owns the windows only. For tests only.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "duilib/Control.h"
#include "duilib/Notify.h"
#include "duilib/PaintManager.h"
#include "duilib/TrayIcon.h"

namespace DuiLib::testing {

// What an action came to: true when the input was delivered, else why not.
class Outcome {
public:
    static Outcome Done() { return Outcome(true, ""); }
    static Outcome Refused(std::string why) { return Outcome(false, std::move(why)); }
    explicit operator bool() const { return ok_; }
    const std::string& Why() const { return why_; }

private:
    Outcome(bool ok, std::string why) : ok_(ok), why_(std::move(why)) {}
    bool ok_;
    std::string why_;
};

class UiWindow {
public:
    explicit UiWindow(HWND hwnd = nullptr) : hwnd_(hwnd) {}

    HWND Handle() const { return hwnd_; }
    bool IsOpen() const;
    bool IsShown() const;
    bool IsEnabled() const;
    std::wstring ClassName() const;
    std::wstring Title() const;
    RECT Rect() const;
    DWORD Style() const;
    DWORD ExStyle() const;
    CPaintManagerUI* Manager() const;

    // The control of a name, null when the window or its layout lacks it.
    CControlUI* Control(LPCTSTR name) const;
    template <typename T>
    T* ControlAs(LPCTSTR name, LPCTSTR interfaceName) const {
        CControlUI* control = Control(name);
        return control != nullptr ? static_cast<T*>(control->GetInterface(interfaceName)) : nullptr;
    }
    std::wstring Text(LPCTSTR name) const;
    bool IsControlVisible(LPCTSTR name) const;
    bool IsControlEnabled(LPCTSTR name) const;
    bool IsSelected(LPCTSTR name) const;
    bool HasFocus(LPCTSTR name) const;

    // User input.
    Outcome Click(LPCTSTR name);
    Outcome ClickAt(POINT client);
    Outcome RightClick(LPCTSTR name);
    Outcome Hover(LPCTSTR name);
    Outcome Wheel(LPCTSTR name, int delta);
    // Focuses the control with a click unless it has the focus, then types each
    // character.
    Outcome Type(LPCTSTR name, const std::wstring& text);
    // A key press to whatever has the focus: key down, its character, key up.
    Outcome PressKey(WPARAM virtualKey);
    // Clicks an option or check box until it has that state.
    Outcome Select(LPCTSTR name, bool selected = true);
    Outcome ClickLink(LPCTSTR name, int index);
    // The title bar's close box.
    Outcome CloseBox();

private:
    Outcome CheckUsable() const;
    Outcome Locate(LPCTSTR name, CControlUI*& control, POINT& centre) const;
    void Deliver(UINT message, WPARAM wParam, LPARAM lParam) const;

    HWND hwnd_;
};

class UiDriver {
public:
    UiDriver();
    ~UiDriver();
    UiDriver(const UiDriver&) = delete;
    UiDriver& operator=(const UiDriver&) = delete;

    // The frontmost open window of a class (an empty UiWindow when none is open).
    UiWindow Find(LPCTSTR className) const;
    // Every open window of a class, front first.
    std::vector<UiWindow> FindAll(LPCTSTR className) const;

    // Runs `action` once, inside the modal run of the next window of the class that
    // starts one (the window is shown and its owner disabled by then).
    void WhenModal(LPCTSTR className, std::function<void(UiWindow&)> action);
    // The actions given to WhenModal that have not run yet.
    size_t PendingActions() const;

    // Handles every message that is ready now, as a message loop of the library does.
    int Pump();
    // Pumps until the condition holds or the bound passes (false).
    bool PumpUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds bound = std::chrono::seconds(10));

    // The shell's mouse input on a window's tray icon.
    Outcome ClickTrayIcon(HWND owner, UINT mouseMessage);
    static std::vector<const CTrayIcon*> TrayIcons();

private:
    struct Pending {
        std::wstring className;
        std::function<void(UiWindow&)> action;
    };

    static void OnModalRun(HWND window);
    static LRESULT DriverProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void RunActionsFor(HWND window);

    HWND messageWindow_ = nullptr;
    std::vector<Pending> pending_;
};

// Records every notification a window's paint manager raises, as "type:sender".
class NotificationLog : public INotifyUI {
public:
    explicit NotificationLog(CPaintManagerUI* manager);
    ~NotificationLog();
    NotificationLog(const NotificationLog&) = delete;
    NotificationLog& operator=(const NotificationLog&) = delete;

    void Notify(TNotifyUI& msg) override;
    const std::vector<std::wstring>& Entries() const { return entries_; }
    // The entries of one type, as sender names.
    std::vector<std::wstring> Senders(LPCTSTR type) const;
    void Clear() { entries_.clear(); }

private:
    CPaintManagerUI* manager_;
    std::vector<std::wstring> entries_;
};

}  // namespace DuiLib::testing
