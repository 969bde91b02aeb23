#pragma once
// CDialogBuilder: builds a control tree from a skin layout (XML). A layout is either a
// window skin, whose root element "Window" carries the window's attributes (size,
// mininfo, caption, sizebox, roundcorner), its fonts ("Font": id, name, size, bold,
// underline, italic, default), default attributes of control classes ("Default": name,
// value) and one root control; or a fragment whose root element is the control itself
// (an item skin). Tags the library knows make its controls; any other tag is offered to
// the callback's CreateControl and skipped (with its children) when that gives null.
// "Include" (source) inserts another layout's controls. Attributes apply in document
// order after the class defaults. Window thread only.

#include <string>

#include "duilib/Defs.h"
#include "duilib/Interfaces.h"

namespace DuiLib {

class CControlUI;
class CPaintManagerUI;

class CDialogBuilder {
public:
    // `xml` is a layout text when it starts with '<', else a resource name read through
    // CPaintManagerUI::LoadResource. With a parent, the built controls are added to it
    // (the first is returned); with a manager, a "Window" root's settings go to it.
    // Null on failure, with GetLastErrorMessage telling why.
    CControlUI* Create(LPCTSTR xml, LPCTSTR type = nullptr, IDialogBuilderCallback* callback = nullptr,
                       CPaintManagerUI* manager = nullptr, CControlUI* parent = nullptr);

    std::wstring GetLastErrorMessage() const { return lastError_; }

private:
    std::wstring lastError_;
};

}  // namespace DuiLib
