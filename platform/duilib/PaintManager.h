#pragma once
// CPaintManagerUI: one per window. It owns the window's control tree (the root the
// dialog builder made from the skin), lays it out in the window's client area,
// translates the window's messages into control events (mouse, keys, focus, control
// timers), delivers the controls' notifications to the window's notifiers, and holds
// the window's DPI and fonts. The static part holds the process-wide resource settings
// (instance, current and resource paths, the skin archive and its password).
// Not thread-safe: a paint manager and its controls belong to their window's thread;
// the static settings are set at start-up and before window creation on the main thread.

#include <memory>
#include <string>
#include <vector>

#include "duilib/DPI.h"
#include "duilib/Defs.h"
#include "duilib/Interfaces.h"
#include "duilib/Notify.h"

namespace DuiLib {

class CControlUI;
class CSkinArchive;

struct TFontInfo {
    std::wstring name;
    int size = 12;  // 96-dpi pixel height
    bool bold = false;
    bool underline = false;
    bool italic = false;
};

class CPaintManagerUI {
public:
    CPaintManagerUI();
    ~CPaintManagerUI();
    CPaintManagerUI(const CPaintManagerUI&) = delete;
    CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

    // ---- Process-wide resources -------------------------------------------------
    static void SetInstance(HINSTANCE instance);
    static HINSTANCE GetInstance();
    // The executable's folder, ending with "/".
    static std::wstring GetInstancePath();
    // The folder that relative resource names resolve against (until a resource path
    // is set); ends with "/".
    static void SetCurrentPath(LPCTSTR path);
    static std::wstring GetCurrentPath();
    static void SetResourcePath(LPCTSTR path);
    // The resource path when one was set, else the current path.
    static std::wstring GetResourcePath();
    static void SetResourceType(int type);
    static int GetResourceType();
    // The skin archive: a zip file (name relative to the resource path, or absolute)
    // whose entries are encrypted with `password`. When `cached` is false the archive
    // is read again for every layout. False, with a log line, when the archive cannot
    // be opened or the password does not open its entries; layouts then fail to load.
    static bool SetResourceZip(LPCTSTR zipName, bool cached = false, LPCTSTR password = nullptr);
    static std::wstring GetResourceZip();
    static bool IsCachedResourceZip();
    // Reads one resource file (a layout) by name: from the archive for the zip types,
    // else from the resource folder. False with `error` set when it cannot.
    static bool LoadResource(const std::wstring& name, std::string& content, std::string* error = nullptr);
    // Frees a record the library handed to a window (a menu command); other pointers
    // are refused with a log line, never freed.
    static void DeletePtr(void* ptr);
    // Every live paint manager of the process, in creation order.
    static std::vector<CPaintManagerUI*> GetPaintManagers();
    static CPaintManagerUI* FromWindow(HWND hwnd);

    // ---- The window -------------------------------------------------------------
    void Init(HWND hwnd, LPCTSTR name = nullptr);
    HWND GetPaintWindow() const { return hwnd_; }
    HDC GetPaintDC() const;
    std::wstring GetName() const { return name_; }
    SIZE GetClientSize() const;
    SIZE GetInitSize() const;
    void SetInitSize(int cx, int cy);
    SIZE GetMinInfo() const { return minInfo_; }
    void SetMinInfo(int cx, int cy);
    SIZE GetMaxInfo() const { return maxInfo_; }
    void SetMaxInfo(int cx, int cy);
    RECT GetCaptionRect() const { return caption_; }
    void SetCaptionRect(RECT rc) { caption_ = rc; }
    RECT GetSizeBox() const { return sizeBox_; }
    void SetSizeBox(RECT rc) { sizeBox_ = rc; }
    SIZE GetRoundCorner() const { return roundCorner_; }
    void SetRoundCorner(int cx, int cy);

    // ---- DPI and fonts ----------------------------------------------------------
    // Lays the window out for `dpi`: its size follows the ratio to the DPI before.
    void SetDPI(int dpi);
    int GetDPI() const { return dpi_.GetDPI(); }
    CDPI* GetDPIObj() { return &dpi_; }
    const CDPI* GetDPIObj() const { return &dpi_; }
    // Re-applies every DPI-dependent value (sizes, fonts) to the tree.
    void ResetDPIAssets();
    int AddFont(const TFontInfo& font, int id = -1, bool isDefault = false);
    int GetFontCount() const { return static_cast<int>(fonts_.size()); }
    // The font of an index; an unknown index gives the default font.
    const TFontInfo& GetFontInfo(int index) const;
    const TFontInfo& GetDefaultFontInfo() const;
    // The file an image description names ("file='image\\a.png' corner='5,5,5,5' " or a
    // plain path) as the library loads it at this window's DPI: the "@<scale>" variant
    // ("a@150.png" at 144 dpi) when that file exists, else the plain one.
    std::wstring GetImagePath(LPCTSTR image) const;
    // Pixel metrics of a font at this window's DPI (what text measurement uses).
    int GetFontHeight(int index) const;
    int GetFontAdvance(int index) const;

    // ---- Default attributes of control classes from the skin ("Default" tags) ----
    void AddDefaultAttributeList(LPCTSTR controlClass, LPCTSTR attributes);
    std::wstring GetDefaultAttributeList(LPCTSTR controlClass) const;

    // ---- Controls ---------------------------------------------------------------
    bool AttachDialog(CControlUI* root);
    CControlUI* GetRoot() const { return root_; }
    // Gives the controls of a subtree this manager (and calls their DoInit once).
    bool InitControls(CControlUI* control, CControlUI* parent = nullptr);
    // Forgets every reference to a control that goes away (focus, hover, timers).
    void ReapObjects(CControlUI* control);
    // By name, in tree order; null when the layout has no control of that name.
    CControlUI* FindControl(LPCTSTR name) const;
    // The topmost visible, enabled control under a client point.
    CControlUI* FindControl(POINT pt) const;
    CControlUI* FindSubControlByName(CControlUI* parent, LPCTSTR name) const;
    CControlUI* FindSubControlByClass(CControlUI* parent, LPCTSTR controlClass, int index = 0) const;
    CControlUI* GetFocus() const { return focus_; }
    void SetFocus(CControlUI* control);
    CControlUI* GetHover() const { return hover_; }
    // Lays the tree out when it changed since the last layout.
    void UpdateLayout();
    void NeedUpdate() { layoutNeeded_ = true; }
    void Invalidate() {}
    void Invalidate(const RECT&) {}

    // ---- Control timers: arrive at the window as WM_TIMER, then at the control ---
    bool SetTimer(CControlUI* control, UINT timerId, UINT elapse);
    bool KillTimer(CControlUI* control, UINT timerId);
    void KillTimer(CControlUI* control);
    void RemoveAllTimers();

    // ---- Notifications and message filters ---------------------------------------
    bool AddNotifier(INotifyUI* notifier);
    bool RemoveNotifier(INotifyUI* notifier);
    void SendNotify(TNotifyUI& msg);
    void SendNotify(CControlUI* control, LPCTSTR type, WPARAM wParam = 0, LPARAM lParam = 0);
    bool AddPreMessageFilter(IMessageFilterUI* filter);
    bool RemovePreMessageFilter(IMessageFilterUI* filter);
    bool AddMessageFilter(IMessageFilterUI* filter);
    bool RemoveMessageFilter(IMessageFilterUI* filter);

    // The library's processing of a window message: filters, then controls. True when
    // it consumed the message (lRes is the answer).
    bool MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);

    // What a message loop does with a message before dispatching it: the pre-message
    // filters of the target window see it first (a child window's keys also go to the
    // windows it lies in). True when one took it (it is then not dispatched). ShowModal's
    // run does this.
    static bool TranslateMessage(const MSG* msg);
    // A plain message loop with that translation, until the quit request.
    static void MessageLoop();

private:
    static void RegisterManager(CPaintManagerUI* manager, bool add);

    struct ControlTimer {
        CControlUI* control;
        UINT localId;
        UINT_PTR nativeId;
    };

    bool HandleMouse(UINT uMsg, WPARAM wParam, LPARAM lParam);
    bool HandleKey(UINT uMsg, WPARAM wParam, LPARAM lParam);
    bool HandleTimer(WPARAM wParam);
    void SetHover(CControlUI* control, POINT pt);
    void SendWindowInitOnce();

    HWND hwnd_ = nullptr;
    HDC paintDC_ = nullptr;
    std::wstring name_;
    CControlUI* root_ = nullptr;
    CControlUI* focus_ = nullptr;
    CControlUI* hover_ = nullptr;
    CControlUI* pressed_ = nullptr;
    POINT lastMouse_;
    bool layoutNeeded_ = true;
    bool windowInitSent_ = false;
    CDPI dpi_;
    SIZE initSize_;
    SIZE minInfo_;
    SIZE maxInfo_;
    SIZE roundCorner_;
    RECT caption_;
    RECT sizeBox_;
    std::vector<TFontInfo> fonts_;
    int defaultFont_ = -1;
    std::vector<std::pair<std::wstring, std::wstring>> defaultAttributes_;
    std::vector<INotifyUI*> notifiers_;
    std::vector<IMessageFilterUI*> preFilters_;
    std::vector<IMessageFilterUI*> filters_;
    std::vector<ControlTimer> timers_;
};

}  // namespace DuiLib
