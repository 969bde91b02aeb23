// What a reply handler holds of its dialog: posts reach the window while it is open; after it
// closed they are refused, and texts still queued when it went are freed with it (LeakSanitizer
// checks that in the sanitizer build).
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/WindowMessages.h"
#include "ui/DialogFrameFixture.h"
#include "ui/dialogs/ReplyTarget.h"

namespace {

// A window that hands its replies' texts to a list, as the dialogs do.
class ReplyWnd : public uitest::PlainWnd {
public:
    ReplyWnd() : PlainWnd(L"ReplyWnd", L"AlertWnd.xml") {}
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override {
        if (uMsg == WM_SHOW_ERROR_TEXT) {
            if (std::unique_ptr<std::wstring> text = TakePostedText(wParam))
                texts.push_back(*text);
        } else if (uMsg == WM_DESTROY) {
            target->Detach();
        }
        return PlainWnd::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
    }
    std::shared_ptr<ReplyTarget> target = ReplyTarget::Create();
    std::vector<std::wstring> texts;
};

class ReplyTargets : public uitest::DialogFrameTest {};

TEST_F(ReplyTargets, PostsReachTheOpenWindowAndAreRefusedOnceItClosed) {
    ReplyWnd window;
    EXPECT_FALSE(window.target->PostText(L"before")) << "no window attached yet";
    ASSERT_TRUE(window.Open(nullptr, RECT{0, 0, 200, 100}));
    window.target->Attach(window.GetHWND());
    std::thread worker([target = window.target] { EXPECT_TRUE(target->PostText(L"验证码发送成功")); });
    worker.join();
    driver_.Pump();
    EXPECT_EQ(window.texts, std::vector<std::wstring>{L"验证码发送成功"});

    std::thread late([target = window.target] {
        for (int i = 0; i < 100; ++i)
            target->PostText(L"queued " + std::to_wstring(i));
    });
    late.join();
    DestroyWindow(window.GetHWND());  // with a hundred texts still in its queue
    EXPECT_FALSE(window.target->HasWindow());
    EXPECT_FALSE(window.target->PostText(L"after"));
    EXPECT_FALSE(window.target->Post(WM_CLOSE_DONE));
    driver_.Pump();
    EXPECT_EQ(window.texts.size(), 1u) << "nothing reached the closed window";

    window.target->Retire();
    EXPECT_TRUE(window.target->IsRetired());
}

}  // namespace
