#pragma once
// The callback interfaces a window offers the library: a message filter (sees window
// messages before the controls do), the dialog builder's callback for skin tags the
// library does not know, and the query for texts a skin names by id. Window thread only.

#include "duilib/Defs.h"

namespace DuiLib {

class CControlUI;

class IMessageFilterUI {
public:
    // bHandled = true stops the message here; the result is then the window's answer.
    virtual LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) = 0;

protected:
    ~IMessageFilterUI() = default;
};

class IDialogBuilderCallback {
public:
    // The control for a skin tag the library does not know itself (the tag as written);
    // null leaves the tag to the library, which skips it.
    virtual CControlUI* CreateControl(LPCTSTR pstrClass) = 0;

protected:
    ~IDialogBuilderCallback() = default;
};

class IQueryControlText {
public:
    // The text for a skin text given as an id ("%[id]"); null keeps the text as written.
    virtual LPCTSTR QueryControlText(LPCTSTR lpstrId, LPCTSTR lpstrType) = 0;

protected:
    ~IQueryControlText() = default;
};

}  // namespace DuiLib
