#pragma once
// CSignInToPromptWnd: asks a participant to check in to the meeting in progress. Mode 1 is
// a plain prompt; mode 2 counts the seconds left down in minutes and seconds and closes
// itself when they are up. Its button sends the check-in to the backend, waiting for the
// reply on the window's thread, posts the result as a toast to the main window and closes
// (CLOSE_CODE_DEFAULT either way). Modeless and kept by the main window, which deletes the
// object. It works only with all ten of its controls. Main thread only.

#include <cstdint>
#include <string>

#include "duilib/WindowImplBase.h"

namespace DuiLib {
class CControlUI;
class CLabelUI;
class CButtonUI;
}  // namespace DuiLib

class CSignInToPromptWnd : public DuiLib::WindowImplBase {
public:
    static constexpr int kPlainPrompt = 1;
    static constexpr int kTimedPrompt = 2;

    CSignInToPromptWnd(int mode, uint32_t seconds, int orderNum, std::wstring meetingId, HWND mainWnd);

    LPCTSTR GetWindowClassName() const override;
    UINT GetClassStyle() const override;
    void OnFinalMessage(HWND hWnd) override;
    ~CSignInToPromptWnd() override;
    void InitWindow() override;
    std::wstring GetSkinFile() override;
    LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    // Timer 20003: one step of the countdown. Nothing is marked handled.
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    void Notify(DuiLib::TNotifyUI& msg) override;

    // The check-in this prompt belongs to.
    int GetOrderNum() const;

private:
    bool HasAllControls() const;
    void ApplyModeLayout();
    void ShowCountdown();
    void CountdownStep();
    void SignIn();

    DuiLib::CControlUI* m_pSignInPanel = nullptr;
    DuiLib::CControlUI* m_pSignInTimingPanel = nullptr;
    DuiLib::CLabelUI* m_pFrameTitleLabel = nullptr;
    DuiLib::CLabelUI* m_pSignInLabel = nullptr;
    DuiLib::CLabelUI* m_pMinuteLabel = nullptr;
    DuiLib::CLabelUI* m_pMinuteUnitLabel = nullptr;
    DuiLib::CLabelUI* m_pSecondLabel = nullptr;
    DuiLib::CLabelUI* m_pSecondUnitLabel = nullptr;
    DuiLib::CLabelUI* m_pSignInTimingLabel = nullptr;
    DuiLib::CButtonUI* m_pSignInButton = nullptr;
    int m_nMode;
    uint32_t m_nSecondsLeft;
    int m_nOrderNum;
    std::wstring m_strMeetingId;
    HWND m_hMainWnd;
};
