#pragma once
// CFraudDetectConfirmWnd: the backend's fraud warning during a meeting: the confirmation
// window on a skin of its own, with the same window class name ("ConfirmWnd"), buttons and
// close codes; in English its text uses the skin's font 3. Nothing looks a window of that
// class up expecting one of the two. Main thread only.

#include "ui/dialogs/ConfirmWnd.h"

class CFraudDetectConfirmWnd : public CConfirmWnd {
public:
    using CConfirmWnd::CConfirmWnd;

    void InitWindow() override;
    std::wstring GetSkinFile() override;
};
