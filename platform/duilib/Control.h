#pragma once
// CControlUI: the base of every control of a window's layout. It keeps the state the
// windows read and set (name, text, tool tip, visibility, enabled and focus state,
// position, fixed and limit sizes, padding, colours, background image, user data and
// the attributes a skin gives it), turns events from its paint manager into
// notifications, and is owned by its parent container (the root by the paint manager).
// Sizes set through the API or a skin are 96-dpi values; the getters of fixed sizes and
// paddings answer in pixels at the paint manager's DPI. Window thread only.

#include <map>
#include <string>

#include "duilib/Defs.h"
#include "duilib/Event.h"

namespace DuiLib {

class CPaintManagerUI;
class CControlUI;

using FindControlProc = CControlUI* (*)(CControlUI* control, LPVOID data);

class CControlUI {
public:
    CControlUI();
    virtual ~CControlUI();
    CControlUI(const CControlUI&) = delete;
    CControlUI& operator=(const CControlUI&) = delete;

    // Identity.
    virtual std::wstring GetName() const { return name_; }
    virtual void SetName(LPCTSTR name) { name_ = name != nullptr ? name : L""; }
    virtual LPCTSTR GetClass() const;
    // The control itself for the interface names of its class chain ("Control", "Label",
    // ...), null otherwise.
    virtual LPVOID GetInterface(LPCTSTR name);

    // Tree.
    CPaintManagerUI* GetManager() const { return manager_; }
    CControlUI* GetParent() const { return parent_; }
    virtual void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true);
    virtual CControlUI* FindControl(FindControlProc proc, LPVOID data, UINT flags);

    // Texts and user data.
    virtual std::wstring GetText() const { return text_; }
    virtual void SetText(LPCTSTR text);
    virtual std::wstring GetToolTip() const { return toolTip_; }
    virtual void SetToolTip(LPCTSTR text);
    virtual std::wstring GetUserData() const { return userData_; }
    virtual void SetUserData(LPCTSTR text) { userData_ = text != nullptr ? text : L""; }
    UINT_PTR GetTag() const { return tag_; }
    void SetTag(UINT_PTR tag) { tag_ = tag; }

    // State. A control is visible when it and every container above it is.
    virtual bool IsVisible() const { return visible_ && internVisible_; }
    virtual void SetVisible(bool visible = true);
    virtual void SetInternVisible(bool visible = true);
    bool IsOwnVisible() const { return visible_; }
    virtual bool IsEnabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled = true);
    virtual bool IsFocused() const { return focused_; }
    virtual void SetFocus();
    virtual bool IsMouseEnabled() const { return mouseEnabled_; }
    virtual void SetMouseEnabled(bool enabled = true) { mouseEnabled_ = enabled; }
    virtual bool IsKeyboardEnabled() const { return keyboardEnabled_; }
    virtual void SetKeyboardEnabled(bool enabled = true) { keyboardEnabled_ = enabled; }
    virtual bool IsFloat() const { return float_; }
    virtual void SetFloat(bool isFloat = true);
    virtual bool IsContextMenuUsed() const { return contextMenu_; }
    virtual void SetContextMenuUsed(bool used) { contextMenu_ = used; }

    // Geometry (pixels of the window's client area).
    virtual const RECT& GetPos() const { return item_; }
    virtual void SetPos(RECT rc, bool needInvalidate = true);
    virtual int GetWidth() const { return item_.right - item_.left; }
    virtual int GetHeight() const { return item_.bottom - item_.top; }
    virtual int GetX() const { return item_.left; }
    virtual int GetY() const { return item_.top; }
    virtual RECT GetPadding() const;
    virtual void SetPadding(RECT rc);
    // The "pos" of a floating control, relative to its parent.
    virtual RECT GetFloatPos() const;
    virtual void SetFloatPos(RECT rc);
    virtual int GetFixedWidth() const;
    virtual void SetFixedWidth(int cx);
    virtual int GetFixedHeight() const;
    virtual void SetFixedHeight(int cy);
    virtual int GetMinWidth() const;
    virtual void SetMinWidth(int cx);
    virtual int GetMaxWidth() const;
    virtual void SetMaxWidth(int cx);
    virtual int GetMinHeight() const;
    virtual void SetMinHeight(int cy);
    virtual int GetMaxHeight() const;
    virtual void SetMaxHeight(int cy);
    // The size the control wants inside `available` (0 = take what the layout gives).
    virtual SIZE EstimateSize(SIZE available);

    // Looks.
    DWORD GetBkColor() const { return bkColor_; }
    void SetBkColor(DWORD color);
    DWORD GetBorderColor() const { return borderColor_; }
    void SetBorderColor(DWORD color);
    DWORD GetFocusBorderColor() const { return focusBorderColor_; }
    void SetFocusBorderColor(DWORD color);
    int GetBorderSize() const { return borderSize_; }
    void SetBorderSize(int size);
    SIZE GetBorderRound() const { return borderRound_; }
    void SetBorderRound(SIZE size) { borderRound_ = size; }
    std::wstring GetBkImage() const { return bkImage_; }
    void SetBkImage(LPCTSTR image);

    // Layout bookkeeping: the paint manager lays the tree out again when asked.
    void Invalidate();
    bool IsUpdateNeeded() const { return updateNeeded_; }
    void NeedUpdate();
    void NeedParentUpdate();

    // Life cycle and input.
    void Init();
    virtual void DoInit() {}
    void Event(TEventUI& event);
    virtual void DoEvent(TEventUI& event);
    // What a user's completed click does: raises "click". False when the control is
    // disabled or hidden.
    virtual bool Activate();

    // Attributes, as a skin gives them; names the class does not know are kept as
    // custom attributes.
    virtual void SetAttribute(LPCTSTR name, LPCTSTR value);
    // Applies a list such as: font="2" text="OK"
    void ApplyAttributeList(LPCTSTR list);
    std::wstring GetCustomAttribute(LPCTSTR name) const;
    void AddCustomAttribute(LPCTSTR name, LPCTSTR value);
    bool RemoveCustomAttribute(LPCTSTR name);

protected:
    int Scale(int value) const;
    RECT Scale(RECT rc) const;

    CPaintManagerUI* manager_ = nullptr;
    CControlUI* parent_ = nullptr;

private:
    std::wstring name_;
    std::wstring text_;
    std::wstring toolTip_;
    std::wstring userData_;
    UINT_PTR tag_ = 0;
    bool visible_ = true;
    bool internVisible_ = true;
    bool enabled_ = true;
    bool focused_ = false;
    bool mouseEnabled_ = true;
    bool keyboardEnabled_ = true;
    bool float_ = false;
    bool contextMenu_ = false;
    bool updateNeeded_ = true;
    RECT item_;
    RECT padding_;
    RECT floatPos_;
    SIZE fixed_;
    SIZE min_;
    SIZE max_{9999, 9999};
    DWORD bkColor_ = 0;
    DWORD borderColor_ = 0;
    DWORD focusBorderColor_ = 0;
    int borderSize_ = 0;
    SIZE borderRound_;
    std::wstring bkImage_;
    std::map<std::wstring, std::wstring> customAttributes_;
};

}  // namespace DuiLib
