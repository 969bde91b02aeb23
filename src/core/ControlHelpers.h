#pragma once
// Changing one control of a window's layout by its name. Each helper looks the control up
// in the window's paint manager and does nothing when the layout has none of that name;
// the call on the control is virtual, so its class's own version runs. Window thread only.

#include <string>

namespace DuiLib {
class CPaintManagerUI;
}

void SetControlText(const std::wstring& name, const std::wstring& text, DuiLib::CPaintManagerUI& manager);
void SetControlToolTip(const std::wstring& name, const std::wstring& toolTip,
                       DuiLib::CPaintManagerUI& manager);
void SetControlAttribute(const std::wstring& name, const std::wstring& attribute, const std::wstring& value,
                         DuiLib::CPaintManagerUI& manager);
void SetControlVisible(const std::wstring& name, bool visible, DuiLib::CPaintManagerUI& manager);

// Switches whether a label renders its text as the library's markup (colours, bold,
// links); used right after the label's text is set. Controls that are no label are left
// alone.
void CallControlBoolSetter(const std::wstring& name, bool value, DuiLib::CPaintManagerUI& manager);
