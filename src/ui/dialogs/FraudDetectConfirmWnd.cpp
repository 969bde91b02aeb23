/*
 * Swaps the skin of the base confirmation window and, after its set-up, adjusts one control for
 * English.
 */
#include "ui/dialogs/FraudDetectConfirmWnd.h"

#include "core/ControlHelpers.h"
#include "core/Language.h"

std::wstring CFraudDetectConfirmWnd::GetSkinFile() {
    return L"FraudDetectConfirmWnd.xml";
}

void CFraudDetectConfirmWnd::InitWindow() {
    CConfirmWnd::InitWindow();
    if (GetLanguage() == "en-US")
        SetControlAttribute(L"logout_tips", L"font", L"3", m_pm);
}
