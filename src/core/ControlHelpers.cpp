/*
 * Changes a named control of a DuiLib layout through one shared lookup, Find, whose null result
 * turns the call into a no-op; the HTML switch also asks the control for its label interface
 * first.
 */
#include "core/ControlHelpers.h"

#include "duilib/Label.h"
#include "duilib/PaintManager.h"

namespace {

DuiLib::CControlUI* Find(const std::wstring& name, DuiLib::CPaintManagerUI& manager) {
    return manager.FindControl(name.c_str());
}

}  // namespace

void SetControlText(const std::wstring& name, const std::wstring& text, DuiLib::CPaintManagerUI& manager) {
    if (DuiLib::CControlUI* control = Find(name, manager))
        control->SetText(text.c_str());
}

void SetControlToolTip(const std::wstring& name, const std::wstring& toolTip,
                       DuiLib::CPaintManagerUI& manager) {
    if (DuiLib::CControlUI* control = Find(name, manager))
        control->SetToolTip(toolTip.c_str());
}

// The attribute and its value are text, as in the XML layout, so a number is passed as its digits,
// for example "width" with "120".
void SetControlAttribute(const std::wstring& name, const std::wstring& attribute, const std::wstring& value,
                         DuiLib::CPaintManagerUI& manager) {
    if (DuiLib::CControlUI* control = Find(name, manager))
        control->SetAttribute(attribute.c_str(), value.c_str());
}

void SetControlVisible(const std::wstring& name, bool visible, DuiLib::CPaintManagerUI& manager) {
    if (DuiLib::CControlUI* control = Find(name, manager))
        control->SetVisible(visible);
}

void CallControlBoolSetter(const std::wstring& name, bool value, DuiLib::CPaintManagerUI& manager) {
    DuiLib::CControlUI* control = Find(name, manager);
    // GetInterface returns an untyped pointer, so the cast holds only because the name asked for
    // matches the class cast to. Classes derived from the label answer to this name too.
    auto* label = control ? static_cast<DuiLib::CLabelUI*>(control->GetInterface(L"Label")) : nullptr;
    if (label)
        label->SetShowHtml(value);
}
