#pragma once
// CDialogBuilder: builds a control tree from a skin layout (XML, UTF-8). Window thread.
//
// The skin format (our own):
//   <Window size="w,h" mininfo="w,h" maxinfo="w,h" caption="l,t,r,b" sizebox="l,t,r,b"
//           roundcorner="w,h">                 a window skin; sizes are 96-dpi pixels
//     <Font id="n" name="..." size="px" bold= underline= italic= default="true"/>
//     <Default name="Button" value='font="2" textcolor="#FF333333"'/>   class defaults
//     <Include source="Other.xml" count="1"/>  another layout's controls, here
//     <VerticalLayout ...> ... </VerticalLayout>  the one root control
//   </Window>
// A fragment (an item skin) has a control as its root element instead of "Window".
// Control tags: Control, Container, VerticalLayout, HorizontalLayout, TabLayout, Label,
// Text, Button, Option, CheckBox, Edit, RichEdit, List, ListContainerElement, Progress,
// GifAnim, ScrollBar (compared without regard to case); any other tag is offered to the
// callback's CreateControl and skipped, with its children, when that gives null.
// Attributes every control takes: name, text, tooltip, userdata, visible, enabled, mouse,
// keyboard, float, pos, padding, width, height, min/maxwidth, min/maxheight, bkcolor,
// bordercolor, focusbordercolor, bordersize, borderround, bkimage, menu; containers:
// inset, childpadding, mousechild, vscrollbar, hscrollbar; labels: font, align, valign,
// textcolor, disabledtextcolor, textpadding, showhtml, autocalcwidth, wordbreak,
// endellipsis; buttons: normalimage, hotimage, pushedimage, focusedimage, disabledimage,
// foreimage, hottextcolor, pushedtextcolor, focusedtextcolor, hotbkcolor; options: group,
// selected, selectedimage, selectedtextcolor, selectedbkcolor; edits: readonly,
// numberonly, password, passwordchar, maxchar, tipvalue, tipvaluecolor; tab layouts:
// selectedid; lists: itemfont, itemtextpadding, itemtextcolor, itemshowhtml, ...;
// progress: hor, min, max, value, foreimage, isstretchfore; GIF: autoplay. Unknown
// attributes are kept as the control's custom attributes. Colours are "#AARRGGBB".
// Attributes apply in document order after the class defaults.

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
