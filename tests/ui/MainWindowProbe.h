#pragma once
// A stand-in for the main window in the dialogs' tests: a skinned window that keeps every
// client message posted or sent to it (2400 and up) in arrival order, and takes the heap
// payloads of the messages that carry one as the main window would, keeping a copy and
// freeing the original. Window thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/SessionRecords.h"
#include "core/WindowMessages.h"
#include "ui/DialogFrameFixture.h"
#include "ui/dialogs/ReplyTarget.h"

namespace uitest {

struct ReceivedMessage {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::optional<std::wstring> text;        // WM_UI_TOAST, WM_SHOW_ERROR_TEXT, WM_UI_NOTICE
    std::optional<JoinMeetingInfo> meeting;  // WM_UI_ALREADY_IN_MEETING, WM_UI_LINK_ADVANCE_MEETING
};

class MainWindowProbe : public PlainWnd {
public:
    MainWindowProbe() : PlainWnd(L"MainProbeWnd", L"AlertWnd.xml") {}

    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override {
        bHandled = FALSE;
        if (uMsg < 2400 || uMsg >= WM_APP)
            return PlainWnd::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
        ReceivedMessage received{uMsg, wParam, lParam, std::nullopt, std::nullopt};
        if (uMsg == WM_UI_TOAST || uMsg == WM_SHOW_ERROR_TEXT || uMsg == WM_UI_NOTICE) {
            if (std::unique_ptr<std::wstring> text = TakePostedText(wParam))
                received.text = *text;
        } else if (uMsg == WM_UI_ALREADY_IN_MEETING || uMsg == WM_UI_LINK_ADVANCE_MEETING) {
            std::unique_ptr<JoinMeetingInfo> meeting(reinterpret_cast<JoinMeetingInfo*>(wParam));
            if (meeting)
                received.meeting = *meeting;
        }
        messages.push_back(received);
        bHandled = TRUE;
        return 0;
    }

    std::vector<UINT> Numbers() const {
        std::vector<UINT> numbers;
        for (const ReceivedMessage& m : messages)
            numbers.push_back(m.message);
        return numbers;
    }

    std::vector<ReceivedMessage> messages;
};

}  // namespace uitest
