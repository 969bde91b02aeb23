// A launch link handed to the running instance reaches the session and, in the login window,
// the automatic sign-in: the windows as they are built, on the build's skin archive.
#include <gtest/gtest.h>

#include <string>

#include "core/CloseCodes.h"
#include "core/CopyDataLink.h"
#include "core/GlobalData.h"
#include "core/WindowMessages.h"
#include "support/LogCapture.h"
#include "support/ScratchHome.h"
#include "ui/DialogFrameFixture.h"
#include "ui/login/LoginForm.h"
#include "ui/main/FrameWnd.h"
#include "win32/Win32.h"

namespace {

// The dialog tests' fixture opens the build's skin archive.
class LaunchLinkHandOverTest : public uitest::DialogFrameTest {
protected:
    // The link parameters live in a process-wide singleton, so a link left there would carry over
    // into the next test.
    void TearDown() override {
        gdata::GlobalData::getInstance().resetAutoJoinParam();
        uitest::DialogFrameTest::TearDown();
    }

    // The record refers to `storage`, which therefore has to outlive the send; SendMessageW
    // returns after the window has handled the message, so a local is enough. Overwriting dwData
    // lets a test send a well-formed link under another tag.
    static void HandOver(HWND window, const std::wstring& link, ULONG_PTR tag = kCopyDataLaunchLinkTag) {
        std::u16string storage;
        COPYDATASTRUCT record = MakeLaunchLinkRecord(link, storage);
        record.dwData = tag;
        SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record));
    }
    // Takes one posted sign-in message off the queue, so a later call reports a new post and not
    // the one already seen.
    static bool TookAutoLogin(HWND window) {
        MSG msg;
        return PeekMessageW(&msg, window, WM_LOGIN_AUTO_LOGIN, WM_LOGIN_AUTO_LOGIN, PM_REMOVE) != FALSE;
    }

    testsupport::ScratchHome home_;
};

TEST_F(LaunchLinkHandOverTest, TheLoginWindowSignsInForAUsableLinkOnly) {
    CLoginForm form(-1, LOGIN_MODE_NO_LINK);
    HWND window = form.Create(nullptr, L"", 0x96C80000, WS_EX_WINDOWEDGE);
    ASSERT_TRUE(window);

    HandOver(window, L"--url=orsen://halvo.example/join?num=42&name=Li");
    EXPECT_EQ(form.GetLoginMode(), LOGIN_MODE_JOIN_BY_NUMBER);
    EXPECT_TRUE(TookAutoLogin(window));

    HandOver(window, L"--url=orsen://halvo.example/join?vak=K3y");
    EXPECT_EQ(form.GetLoginMode(), LOGIN_MODE_LOGIN_KEY);
    EXPECT_TRUE(TookAutoLogin(window));

    // Both hand-overs must leave the mode from the previous link standing and post no sign-in: the
    // first names another host, the second has a good link under tag 2.
    HandOver(window, L"--url=orsen://elsewhere.example/join?vak=Other");  // no usable link
    HandOver(window, L"--url=orsen://halvo.example/join?vak=Tagged", 2);  // no launch-link record
    EXPECT_EQ(form.GetLoginMode(), LOGIN_MODE_LOGIN_KEY);
    EXPECT_FALSE(TookAutoLogin(window));

    // The session adds up what the accepted links said: the number 42 and the name come from the
    // first, the key from the second. Had a refused link been stored, Vak would read "Other" or
    // "Tagged".
    AutoJoinParam link = gdata::GlobalData::getInstance().getAutoJoinParam();
    EXPECT_EQ(link.MeetingNo, 42);
    EXPECT_EQ(link.Name, "Li");
    EXPECT_EQ(link.Vak, "K3y");
    DestroyWindow(window);
}

TEST_F(LaunchLinkHandOverTest, TheMainWindowKeepsTheLinkInTheSession) {
    CFrameWnd frame(false);
    HWND window = frame.Create(nullptr, L"", 0x10CF0000, WS_EX_WINDOWEDGE);
    ASSERT_TRUE(window);
    // The capture has to exist before the hand-over, since the lines checked below are written
    // while the message is handled.
    testsupport::LogCapture log;
    // The password holds a comma and a blank, so a parser or a mask that stopped at either would
    // cut it short. The meeting number needs more than 32 bits.
    HandOver(window, L"--url=orsen://halvo.example/join?action=0&num=98765432109&pwd=p,TAIL q");
    AutoJoinParam link = gdata::GlobalData::getInstance().getAutoJoinParam();
    EXPECT_EQ(link.Action, 0);
    EXPECT_EQ(link.MeetingNo, 98765432109);
    EXPECT_EQ(link.Password, "p,TAIL q");
    // The hand-over's own line and the parser's both mask the whole value.
    const std::string text = log.Text();
    // The line break right after the asterisks proves that nothing of the value follows the mask.
    EXPECT_NE(
        text.find(
            "link join meeting param --url=orsen://halvo.example/join?action=0&num=98765432109&pwd=***\n"),
        std::string::npos)
        << text;
    EXPECT_NE(
        text.find(
            "auto join meeting param : --url=orsen://halvo.example/join?action=0&num=98765432109&pwd=***\n"),
        std::string::npos)
        << text;
    // TAIL stands behind the comma, so it would show up if just the first part of the password
    // were masked.
    EXPECT_EQ(text.find("TAIL"), std::string::npos) << text;
    DestroyWindow(window);
}

}  // namespace
