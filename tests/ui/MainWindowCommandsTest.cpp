// The user-interface commands of the main window, each as (message, state) and what follows:
// the account dialogs and log-outs, the confirmations answered through the test driver, the tab
// jumps, the folder question, the already-in-meeting and early-start questions, the engine's
// commands, the file page's downloads and scripts, the launch link's join and the notices.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "browser/CEFWebkitUI.h"
#include "cef/String.h"
#include "cef/testing/CefTesting.h"
#include "meeting/MeetingServiceMgr.h"
#include "net/HttpRequest.h"
#include "ui/MainWindowFixture.h"
#include "ui/MainWindowPages.h"
#include "win32/Win32.h"

namespace {

using uitest::MainSession;
using uitest::MainWindowTest;
using uitest::UiWindow;
using uitest::Webkit;
using namespace std::chrono_literals;

// Whether `code` ran in the page since it had run `before` scripts (the download queue runs
// scripts of its own meanwhile).
bool RanSince(DuiLib::CCEFWebkitUI* webkit, size_t before, const std::wstring& code) {
    // Scripts are recorded in order, so those before index `before` are old. With before = 3 and
    // five records, only records 3 and 4 are compared.
    const auto scripts = cef::testing::ExecutedScripts(webkit->GetBrowserIdentifier());
    for (size_t i = before; i < scripts.size(); ++i) {
        // The whole text has to match; a script that merely contains the code does not count.
        if (scripts[i].code == code)
            return true;
    }
    return false;
}

// Taken just before a command is sent, this count is the starting index for RanSince.
size_t ScriptCount(DuiLib::CCEFWebkitUI* webkit) {
    return cef::testing::ExecutedScripts(webkit->GetBrowserIdentifier()).size();
}

// Packs a text for a posted message, which is handled after the sender's own variables may be
// gone. The test never deletes the string: the pointer leaves with the message, so each result may
// be posted once and not touched afterwards.
WPARAM HeapText(const std::wstring& text) {
    return reinterpret_cast<WPARAM>(new std::wstring(text));
}

// How a confirmation is answered.
enum class Answer { Accept, Cancel, Close };

// Answers the next ConfirmWnd; its text and title go to `seen`.
void AnswerNextConfirmation(MainSession& main, Answer answer, std::vector<std::wstring>& seen) {
    // Has to be called before the message that opens the question. The handler runs later, inside
    // the dialog's modal run, so the answer is captured by value, while `seen` is a reference and
    // must outlive the dialog. One call answers one dialog; two questions in a row need two calls.
    main.driver.WhenModal(L"ConfirmWnd", [answer, &seen](UiWindow& confirm) {
        // The text is read first, because the click below ends the dialog.
        seen.push_back(confirm.Text(L"logout_tips"));
        if (answer == Answer::Accept)
            EXPECT_TRUE(confirm.Click(L"accept_btn"));
        else if (answer == Answer::Cancel)
            EXPECT_TRUE(confirm.Click(L"cancel_btn"));
        else
            EXPECT_TRUE(confirm.Click(L"closebtn"));
    });
}

// Cancel and the close box have to act alike: the window stays and the user remains stored.
// Accepting closes the window and forgets the user.
TEST_F(MainWindowTest, TheLogOutConfirmationEndsTheSignInOnlyWhenAccepted) {
    struct Case {
        Answer answer;
        bool loggedOut;
    };
    for (const Case& c :
         {Case{Answer::Cancel, false}, Case{Answer::Close, false}, Case{Answer::Accept, true}}) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        std::vector<std::wstring> seen;
        std::wstring title;
        uitest::ProgramRun run = RunOne([&](MainSession& main) {
            // The sign-in stores the user again: it is over before the question.
            ASSERT_TRUE(uitest::PortalReady(main));
            // Written out instead of using AnswerNextConfirmation because the title is checked
            // here as well.
            main.driver.WhenModal(L"ConfirmWnd", [&](UiWindow& confirm) {
                title = confirm.Title();
                seen.push_back(confirm.Text(L"logout_tips"));
                EXPECT_TRUE(confirm.Click(c.answer == Answer::Accept   ? L"accept_btn"
                                          : c.answer == Answer::Cancel ? L"cancel_btn"
                                                                       : L"closebtn"));
            });
            PostMessageW(main.Handle(), WM_UI_LOGOUT_CONFIRM, 0, 0);
            ASSERT_TRUE(main.Until([&] { return !seen.empty(); }));
            // A refused question leaves the program running, so after 100 ms in which a wrong
            // close could show, the test quits by itself. The accepted case ends without help.
            if (!c.loggedOut) {
                main.Until([] { return false; }, 100ms);
                EXPECT_TRUE(IsWindow(main.Handle()));
                main.Close(CLOSE_CODE_QUIT);
            }
        });
        EXPECT_EQ(seen, (std::vector<std::wstring>{L"确定要注销登录吗？"}));
        EXPECT_EQ(title, L"注销登录");
        // The quit that ends a refused case is not listed, hence the empty list there.
        EXPECT_EQ(run.mainCloseCodes,
                  c.loggedOut ? std::vector<int>{CLOSE_CODE_RELOGIN} : std::vector<int>{});
        // Closing with the relogin code alone keeps the stored user, as MainWindowCloseTest.cpp
        // shows, so the forgetting belongs to the confirmed log-out.
        EXPECT_EQ(StoredLocalUser().empty(), c.loggedOut);
    }
}

// 223 is CLOSE_CODE_PASSWORD_CHANGED. The dialog is only opened and dismissed; what closes the
// window is the separate message that reports the reset.
TEST_F(MainWindowTest, APasswordResetForgetsTheStoredUserAndClosesWith223) {
    bool changePasswordOpened = false;
    uitest::ProgramRun run = RunOne([&](MainSession& main) {
        ASSERT_TRUE(uitest::PortalReady(main));
        main.driver.WhenModal(L"ChangePasswordWnd", [&](UiWindow& dialog) {
            changePasswordOpened = true;
            EXPECT_TRUE(dialog.CloseBox());
        });
        // The dialog is awaited before the second message is posted, so the reset is not reported
        // before the dialog has opened.
        PostMessageW(main.Handle(), WM_UI_CHANGE_PASSWORD, 0, 0);
        ASSERT_TRUE(main.Until([&] { return changePasswordOpened; }));
        PostMessageW(main.Handle(), WM_UI_PASSWORD_RESET_DONE, 0, 0);
    });
    EXPECT_EQ(run.mainCloseCodes, (std::vector<int>{CLOSE_CODE_PASSWORD_CHANGED}));
    EXPECT_TRUE(StoredLocalUser().empty());
}

// Follows one change of name through two dialogs, the name dialog and the toast, and then into
// three web tabs.
TEST_F(MainWindowTest, AChangedUserNameIsToastedAndTheTabsAreToldOfIt) {
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(uitest::PortalReady(main));
        const LPCTSTR tabs[] = {L"meeting_ie", L"schedule_ie", L"contact_ie"};
        std::vector<size_t> before;
        // Counted before the change, so that an updateName() from the page's start-up cannot pass
        // for the one expected here.
        for (LPCTSTR tab : tabs)
            before.push_back(ScriptCount(Webkit(main.window, tab)));
        std::wstring toast;
        // Both handlers are in place before the message is posted, since accepting the name leads
        // on to the toast while the test is still pumping.
        main.driver.WhenModal(L"ChangeUserName", [](UiWindow& dialog) {
            EXPECT_TRUE(dialog.Type(L"username_edit", L"Lily"));
            EXPECT_TRUE(dialog.Click(L"accept_btn"));
        });
        main.driver.WhenModal(L"AlertWnd", [&](UiWindow& alert) {
            toast = alert.Text(L"lbl_msg");
            // The toast gets its timer message by hand, so the test does not wait for the display
            // time to pass.
            PostMessageW(alert.Handle(), WM_TIMER, 1, 0);
        });
        PostMessageW(main.Handle(), WM_UI_CHANGE_USER_NAME, 0, 0);
        ASSERT_TRUE(main.Until([&] { return !toast.empty(); }));
        EXPECT_EQ(toast, L"用户名修改成功");
        // Each tab is waited for on its own, so the order in which they are told does not matter.
        // The bound has to match the length of `tabs`.
        for (size_t i = 0; i < 3; ++i)
            EXPECT_TRUE(main.Until([&] {
                return RanSince(Webkit(main.window, tabs[i]), before[i], L"updateName()");
            })) << WideToUtf8(tabs[i]);
        main.Close(CLOSE_CODE_QUIT);
    });
}

// Two codes end the sign-in with a notice worded by the window itself. The third shows the text
// that came with the message and leaves the user signed in.
TEST_F(MainWindowTest, TheAccountInvalidCodeDecidesBetweenLogOutAndToast) {
    struct Case {
        int code;
        std::wstring notice;  // "" for none
        std::wstring toast;   // "" for none
        std::vector<int> closeCodes;
    };
    // All three cases send "not allowed now", but only 5001 shows it. For 10331 and 4005 a notice
    // with that text would be an error.
    const Case cases[] = {
        {10331, L"该账号已被禁止使用Halvo", L"", {CLOSE_CODE_RELOGIN}},
        {4005, L"账号信息已过期，请重新登录", L"", {CLOSE_CODE_RELOGIN}},
        {5001, L"", L"not allowed now", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        std::vector<std::wstring> notices;
        std::vector<std::wstring> toasts;
        uitest::ProgramRun run = RunOne([&](MainSession& main) {
            ASSERT_TRUE(uitest::PortalReady(main));
            // Both kinds of dialog get a handler in each case, so one of the wrong kind is
            // recorded and fails the comparison below instead of standing open.
            AnswerNextConfirmation(main, Answer::Accept, notices);
            main.driver.WhenModal(L"AlertWnd", [&](UiWindow& toast) {
                toasts.push_back(toast.Text(L"lbl_msg"));
                PostMessageW(toast.Handle(), WM_TIMER, 1, 0);
            });
            // The text travels in wParam and the code in lParam.
            PostMessageW(main.Handle(), WM_UI_ACCOUNT_INVALID, HeapText(L"not allowed now"), c.code);
            // With no close code expected, the window stays open after its toast and has to be
            // told to quit. In the other cases the accepted notice closes it.
            if (c.closeCodes.empty()) {
                ASSERT_TRUE(main.Until([&] { return !toasts.empty(); }));
                main.Close(CLOSE_CODE_QUIT);
            }
        });
        // An empty string in the case stands for an empty list, so these two comparisons also
        // prove that the other kind of dialog did not open.
        EXPECT_EQ(notices,
                  c.notice.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{c.notice});
        EXPECT_EQ(toasts, c.toast.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{c.toast});
        EXPECT_EQ(run.mainCloseCodes, c.closeCodes);
    }
}

// Checks that a toast sent while a notice is open is dropped, neither shown over the notice nor
// kept for later. A notice of the page then shows the other set of buttons.
TEST_F(MainWindowTest, AToastWaitsForNoQuestionAndAnErrorTextIsANoticeWithItsCloseBoxOnly) {
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(uitest::PortalReady(main));
        bool checked = false;
        int toasts = 0;
        // Only counts. Nothing here expects a toast, so one that opened would turn the zero below
        // into a failure.
        main.driver.WhenModal(L"AlertWnd", [&](UiWindow&) { ++toasts; });
        main.driver.WhenModal(L"ConfirmWnd", [&](UiWindow& notice) {
            EXPECT_EQ(notice.Text(L"logout_tips"), L"Meeting has ended");
            EXPECT_FALSE(notice.IsControlVisible(L"accept_btn"));
            EXPECT_FALSE(notice.IsControlVisible(L"cancel_btn"));
            EXPECT_TRUE(notice.IsControlVisible(L"closebtn"));
            // Posted from inside the notice's modal run and then pumped for 100 ms, so the window
            // handles the toast while it is still covered.
            PostMessageW(main.Handle(), WM_UI_TOAST, HeapText(L"covered"), 3000);
            main.Until([] { return false; }, 100ms);
            // Set only after the pumping, so the wait outside cannot be over before the covered
            // toast has had its chance.
            checked = true;
            EXPECT_TRUE(notice.Click(L"closebtn"));
        });
        PostMessageW(main.Handle(), WM_SHOW_ERROR_TEXT, HeapText(L"Meeting has ended"), 3000);
        ASSERT_TRUE(main.Until([&] { return checked; }));
        // A second stretch of pumping, now with the notice gone, would bring up a toast that had
        // merely been put off.
        main.Until([] { return false; }, 100ms);
        EXPECT_EQ(toasts, 0);

        // A notice of the page: one accept button labelled "我知道了" and the close box.
        bool noticed = false;
        // The first handler was used up by the error notice, so this second ConfirmWnd needs its
        // own.
        main.driver.WhenModal(L"ConfirmWnd", [&](UiWindow& notice) {
            EXPECT_EQ(notice.Text(L"logout_tips"), L"Read this");
            EXPECT_EQ(notice.Text(L"accept_btn"), L"我知道了");
            EXPECT_FALSE(notice.IsControlVisible(L"cancel_btn"));
            noticed = true;
            EXPECT_TRUE(notice.Click(L"accept_btn"));
        });
        PostMessageW(main.Handle(), WM_UI_NOTICE, HeapText(L"Read this"), 0);
        ASSERT_TRUE(main.Until([&] { return noticed; }));
        main.Close(CLOSE_CODE_QUIT);
    });
}

TEST_F(MainWindowTest, TheFolderQuestionOpensTheFolderOnlyWhenAccepted) {
    const std::filesystem::path folder = home_.Root() / "Record";
    // The folder really exists, so the answer is the only thing that differs between the two
    // passes.
    std::filesystem::create_directories(folder);
    const std::wstring wideFolder = Utf8ToWide(folder.string());
    for (Answer answer : {Answer::Cancel, Answer::Accept}) {
        SCOPED_TRACE(static_cast<int>(answer));
        // The records last longer than one program run. Without this, calls from an earlier pass
        // would be counted in the next.
        win32::testing::ClearProcessRecords();
        std::vector<std::wstring> seen;
        RunOne([&](MainSession& main) {
            AnswerNextConfirmation(main, answer, seen);
            // Two separate heap texts in one message: the folder in wParam and the question to
            // show in lParam.
            PostMessageW(main.Handle(), WM_UI_OPEN_FOLDER, HeapText(wideFolder),
                         static_cast<LPARAM>(HeapText(L"Open it?")));
            ASSERT_TRUE(main.Until([&] { return !seen.empty(); }));
            main.Close(CLOSE_CODE_QUIT);
        });
        EXPECT_EQ(seen, (std::vector<std::wstring>{L"Open it?"}));
        const auto calls = win32::testing::ShellCalls();
        if (answer == Answer::Accept) {
            // Exactly one call is expected, and the check guards the index used below.
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].operation, L"open");
            EXPECT_EQ(calls[0].file, wideFolder);
            EXPECT_EQ(calls[0].showCommand, SW_SHOWNORMAL);
        } else {
            EXPECT_TRUE(calls.empty());
        }
    }
}

// A jump has to do three things: load the address in the right tab, bring that tab to the front
// and mark its button as selected.
TEST_F(MainWindowTest, TheTabJumpsLoadTheirAddressInTheirTab) {
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(uitest::PortalReady(main));
        struct Jump {
            UINT message;
            LPCTSTR webkit;
            LPCTSTR button;
            std::string path;
        };
        const Jump jumps[] = {
            {WM_UI_JUMP_TO_SCHEDULE, L"schedule_ie", L"btn_schedule", "/win/schedule?id=7"},
            {WM_UI_SKIP_TO_MEETING, L"meeting_ie", L"btn_startMeeting", "/win/meeting?join=1"}};
        for (const Jump& jump : jumps) {
            SCOPED_TRACE(jump.path);
            // Each jump starts from the file tab, so the target cannot already be in front and the
            // switch has to be made by the message.
            ASSERT_TRUE(main.window.Click(L"btn_file"));
            const std::wstring url = service_.WideUrl(jump.path);
            // The address is a heap CefString in lParam. As with HeapText, the test gives up the
            // pointer with the message.
            PostMessageW(main.Handle(), jump.message, 0, reinterpret_cast<LPARAM>(new CefString(url)));
            // The address and the tab's visibility are waited for separately, since one may be in
            // place before the other.
            ASSERT_TRUE(
                main.Until([&] { return Webkit(main.window, jump.webkit)->GetURL().ToWString() == url; }));
            ASSERT_TRUE(main.Until([&] { return main.window.IsControlVisible(jump.webkit); }));
            EXPECT_TRUE(main.window.IsSelected(jump.button));
            EXPECT_FALSE(main.window.IsControlVisible(L"file_ie"));
        }
        main.Close(CLOSE_CODE_QUIT);
    });
}

// Covers a join request for the running meeting and one for another meeting. The first only brings
// a notice; the second asks, and the answer decides both about the running meeting and about the
// waiting join.
TEST_F(MainWindowTest, AJoinRequestDuringAMeetingAsksWhetherToLeaveIt) {
    struct Case {
        bool sameMeeting;
        Answer answer;
        std::wstring text;
        // Whether the answer leads to exactly one leave call.
        bool leaves;
        // Whether the join asked for is still on record after the answer.
        bool keepsRecord;
    };
    // In the same meeting accepting is a mere acknowledgement: nothing is left and the record
    // stays. For another meeting, cancelling drops the waiting join, while accepting leaves the
    // current meeting and keeps the join for afterwards.
    const Case cases[] = {
        {true, Answer::Accept, L"您已在本会议中", false, true},
        {false, Answer::Cancel, L"正在会议中", false, false},
        {false, Answer::Accept, L"正在会议中", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + (c.answer == Answer::Accept ? L" accept" : L" cancel"));
        std::vector<std::wstring> seen;
        std::wstring yes;
        RunOne([&](MainSession& main) {
            ASSERT_TRUE(uitest::PortalReady(main));
            ASSERT_TRUE(main.EnterMeeting());
            CMeetingServiceMgr* meetings = gdata::GlobalData::getInstance().getMeetingServiceMgr();
            // The number is taken from the running meeting. The request uses it as it is for the
            // same meeting, or one higher for a different one: 100 would become 101.
            const uint64_t number = meetings->GetMeetingInfo()->GetMeetingNumber();
            JoinMeetingInfo request;
            request.MeetingNo =
                c.sameMeeting ? static_cast<int64_t>(number) : static_cast<int64_t>(number) + 1;
            request.MeetingId = L"other";
            // The request is needed twice: here as the waiting join that the answer keeps or
            // drops, and as a heap copy in the message for the window.
            gdata::GlobalData::getInstance().setJoinMeetingInfo(request);
            main.driver.WhenModal(L"ConfirmWnd", [&](UiWindow& confirm) {
                seen.push_back(confirm.Text(L"logout_tips"));
                yes = confirm.Text(L"accept_btn");
                EXPECT_TRUE(confirm.Click(c.answer == Answer::Accept ? L"accept_btn" : L"cancel_btn"));
            });
            // Calls add up over the runs of this loop, so only the difference from this count
            // belongs to the present case.
            const int leavesBefore = HLVSDK::testing::CallCount("meeting.Leave");
            PostMessageW(main.Handle(), WM_UI_ALREADY_IN_MEETING,
                         reinterpret_cast<WPARAM>(new JoinMeetingInfo(request)), 0);
            ASSERT_TRUE(main.Until([&] { return !seen.empty(); }));
            // Once the meeting has ended, the waiting join has become the pending one.
            const auto waits = [&] {
                // A number of 0 means no waiting join. The pending record is compared by number,
                // so an unrelated one does not count as kept.
                return gdata::GlobalData::getInstance().getJoinMeetingInfo().MeetingNo != 0 ||
                       gdata::GlobalData::getInstance().getJoinMeetingInfo2().MeetingNo == request.MeetingNo;
            };
            // The answer's effects, where it has any: the meeting left, the waiting join dropped.
            if (c.leaves || !c.keepsRecord)
                main.Until([&] {
                    // When no leave is expected, the count condition is true from the start (0 >=
                    // 0), so the wait depends on the record alone.
                    return HLVSDK::testing::CallCount("meeting.Leave") - leavesBefore >= (c.leaves ? 1 : 0) &&
                           waits() == c.keepsRecord;
                });
            else
                main.Until([] { return false; }, 100ms);
            // The wait above accepts one leave or more; this check is the strict one, so a second
            // leave fails here.
            EXPECT_EQ(HLVSDK::testing::CallCount("meeting.Leave") - leavesBefore, c.leaves ? 1 : 0);
            EXPECT_EQ(waits(), c.keepsRecord);
            main.Close(CLOSE_CODE_QUIT);
        });
        EXPECT_EQ(seen, (std::vector<std::wstring>{c.text}));
        // The "yes" label belongs to the question only; the notice about the same meeting is not
        // held to it.
        if (!c.sameMeeting) {
            EXPECT_EQ(yes, L"是");
        }
        // The session data outlives the program run, so a join left over here would be on record
        // when the next case starts.
        gdata::GlobalData::getInstance().resetJoinMeetingInfo();
    }
}

// Starting a meeting early takes one question, or two when another meeting is running. Refusing
// the first question ends the matter, so the second is not asked.
TEST_F(MainWindowTest, AnEarlyStartByLinkAsksToLeaveThenToStart) {
    const std::wstring kEarlyStart =
        L"现在加入会议会提前开始会议，若您在之后结束会议，其他参会人将不能加入改会议，是否确定提前开始会议？";
    struct Case {
        bool inMeeting;
        std::vector<Answer> answers;  // leave question (in a meeting), then the early start
        // The number of leave calls expected: 1 only where the question about leaving was
        // accepted.
        int leaves;
        // Whether the request is still on record at the end, as either the waiting or the pending
        // join.
        bool keepsRecord;
    };
    // Cancelling the early start drops the record when no meeting was running, but not after a
    // meeting was left for it. Compare the second row with the fourth.
    const Case cases[] = {
        {false, {Answer::Accept}, 0, true},
        {false, {Answer::Cancel}, 0, false},
        {true, {Answer::Cancel}, 0, false},
        {true, {Answer::Accept, Answer::Cancel}, 1, true},  // left, and the record stays
        {true, {Answer::Accept, Answer::Accept}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.inMeeting) + " " + std::to_string(c.answers.size()));
        std::vector<std::wstring> seen;
        RunOne([&](MainSession& main) {
            ASSERT_TRUE(uitest::PortalReady(main));
            if (c.inMeeting) {
                ASSERT_TRUE(main.EnterMeeting());
            }
            gdata::GlobalData& session = gdata::GlobalData::getInstance();
            JoinMeetingInfo request;
            request.MeetingNo = 7770001;
            request.MeetingId = L"early";
            request.IsOwner = true;
            // During a meeting the request is filed as the waiting join. With no meeting to wait
            // for, it goes straight in as the pending one.
            if (c.inMeeting)
                session.setJoinMeetingInfo(request);
            else
                session.setJoinMeetingInfo2(request);
            // One handler per expected question, registered in the order of the questions: the
            // first answers the leave question, the next the early start.
            for (Answer answer : c.answers)
                AnswerNextConfirmation(main, answer, seen);
            const int leavesBefore = HLVSDK::testing::CallCount("meeting.Leave");
            // lParam tells the window whether a meeting is running, 1 or 0, and has to agree with
            // the record filled above.
            PostMessageW(main.Handle(), WM_UI_LINK_ADVANCE_MEETING,
                         reinterpret_cast<WPARAM>(new JoinMeetingInfo(request)), c.inMeeting ? 1 : 0);
            // The number of answers is also the number of questions expected, so one that is not
            // asked makes this wait fail.
            ASSERT_TRUE(main.Until([&] { return seen.size() == c.answers.size(); }));
            // Once the meeting has ended, the waiting join has become the pending one.
            const auto keeps = [&] {
                // Looks at the waiting join while it holds a number and at the pending one
                // otherwise. Outside a meeting only the pending one matters.
                const JoinMeetingInfo kept = c.inMeeting && session.getJoinMeetingInfo().MeetingNo != 0
                                                 ? session.getJoinMeetingInfo()
                                                 : session.getJoinMeetingInfo2();
                return kept.MeetingNo == request.MeetingNo;
            };
            // The answers' effects, where they have any: the meeting left, the record dropped.
            if (c.leaves != 0 || !c.keepsRecord)
                main.Until([&] {
                    // In the fourth row this waits for one leave with the record still there; in
                    // the second the leave part holds at once and the dropped record is awaited.
                    return HLVSDK::testing::CallCount("meeting.Leave") - leavesBefore >= c.leaves &&
                           keeps() == c.keepsRecord;
                });
            else
                main.Until([] { return false; }, 100ms);
            EXPECT_EQ(HLVSDK::testing::CallCount("meeting.Leave") - leavesBefore, c.leaves);
            EXPECT_EQ(keeps(), c.keepsRecord);
            main.Close(CLOSE_CODE_QUIT);
        });
        std::vector<std::wstring> texts;
        // The expected texts follow from the case: the first row gives the early-start question
        // alone, the third the leave question alone, the last two both in this order.
        if (c.inMeeting)
            texts.push_back(L"正在会议中");
        if (!c.inMeeting || c.answers.front() == Answer::Accept)
            texts.push_back(kEarlyStart);
        EXPECT_EQ(seen, texts);
        // Either record may be filled after a case, so both are cleared before the next one.
        gdata::GlobalData::getInstance().resetJoinMeetingInfo();
        gdata::GlobalData::getInstance().resetJoinMeetingInfo2();
    }
}

// Each row holds a message, its two parameters, the engine operation it has to cause and that
// call's argument.
TEST_F(MainWindowTest, TheEnginesCommandsReachTheEngine) {
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(uitest::PortalReady(main));
        ASSERT_TRUE(main.EnterMeeting());
        // The user's own id is known only once the meeting runs. It serves as a message parameter
        // and, as text, as the argument expected in the call.
        const unsigned int self = HLVSDK::testing::SelfUserId();
        const std::string id = std::to_string(self);
        // For the Q&A settings wParam picks the switch and lParam its state: 2 with 0 gives
        // EnableAttendeeViewAllQuestion with "false". For attendee talk lParam chooses between
        // allow (0) and disallow (1), while the panelist video message has that choice in wParam.
        uitest::ExpectEngineCalls(
            main, {
                      {WM_UI_UNMUTE_SELF, self, 0, "audio.UnMuteAudio", id},
                      {WM_UI_SPOTLIGHT_VIDEO, self, 1, "video.SpotlightVideo", ""},
                      {WM_UI_QA_SETTING, 1, 1, "qa.EnableAnonymousQuestion", "true"},
                      {WM_UI_QA_SETTING, 2, 0, "qa.EnableAttendeeViewAllQuestion", "false"},
                      {WM_UI_QA_SETTING, 3, 1, "qa.EnableVoteup", "true"},
                      {WM_UI_QA_SETTING, 4, 1, "qa.EnableComment", "true"},
                      {WM_UI_WEBINAR_ATTENDEE_TALK, self, 0, "webinar.AllowAttendeeTalk", id},
                      {WM_UI_WEBINAR_ATTENDEE_TALK, self, 1, "webinar.DisallowAttendeeTalk", id},
                      {WM_UI_WEBINAR_PANELIST_VIDEO, 0, 0, "webinar.AllowPanelistStartVideo", ""},
                      {WM_UI_WEBINAR_PANELIST_VIDEO, 1, 0, "webinar.DisallowPanelistStartVideo", ""},
                  });
        // A Q&A type outside 1 to 4 and a talk kind outside 0 and 1 call nothing.
        const size_t calls = HLVSDK::testing::Calls().size();
        PostMessageW(main.Handle(), WM_UI_QA_SETTING, 5, 1);
        PostMessageW(main.Handle(), WM_UI_WEBINAR_ATTENDEE_TALK, self, 2);
        // The chat message with these values must not lead to a webinar call either.
        PostMessageW(main.Handle(), WM_UI_WEBINAR_ATTENDEE_CHAT, 1, 0);
        main.Until([] { return false; }, 100ms);
        // Other engine calls may come in meanwhile and are tolerated; only operations that begin
        // with "qa.Enable" or "webinar." count as failures.
        for (size_t i = calls; i < HLVSDK::testing::Calls().size(); ++i) {
            const std::string& operation = HLVSDK::testing::Calls()[i].operation;
            EXPECT_TRUE(operation.rfind("qa.Enable", 0) != 0 && operation.rfind("webinar.", 0) != 0)
                << operation;
        }
        main.Close(CLOSE_CODE_QUIT);
    });
}

// One program run covers the download list, with broken input first, and then the scripts that
// window messages run in the pages.
TEST_F(MainWindowTest, TheFilePagesDownloadsAndScriptsGoToTheFileTab) {
    // The recording is served by the test service, so the download can be recognised by its path
    // among the requests.
    service_.On("GET", "/files/rec1.mp4", testsupport::Reply::Text("recording one", 200, "video/mp4"));
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(uitest::PortalReady(main));
        DuiLib::CCEFWebkitUI* files = Webkit(main.window, L"file_ie");

        // A list that does not parse starts nothing.
        PostMessageW(main.Handle(), WM_UI_DOWNLOAD_CLOUD_FILES, HeapText(L"[{\"FileId\":"), 0);
        // The same message with no text at all; the window has to come through both bad lists and
        // still take the good one below.
        PostMessageW(main.Handle(), WM_UI_DOWNLOAD_CLOUD_FILES, 0, 0);
        main.Until([] { return false; }, 100ms);
        // The address has to be built at run time, because the list names the test service as the
        // file's host.
        const std::wstring list =
            L"[{\"FileId\":\"f-1\",\"MeetingId\":\"m-1\",\"FileName\":\"rec1.mp4\","
            L"\"FileType\":\"mp4\",\"Path\":\"" +
            service_.WideUrl("/files/rec1.mp4") + L"\"}]";
        PostMessageW(main.Handle(), WM_UI_DOWNLOAD_CLOUD_FILES, HeapText(list), 0);
        // The request's arrival is the proof that the download began; the wait does not cover the
        // file being written.
        ASSERT_TRUE(main.Until([&] {
            for (const auto& request : service_.Requests())
                if (request.path == "/files/rec1.mp4")
                    return true;
            return false;
        }));

        struct Step {
            UINT message;
            WPARAM wParam;
            LPARAM lParam;
            // The page that has to run the script: the file tab for the downloads, but the meeting
            // tab for the live list.
            DuiLib::CCEFWebkitUI* page;
            std::wstring script;
        };
        // The heap texts are made once, when this table is built, and given away as the loop posts
        // them, so a step must not be posted twice. The status message becomes a script with
        // wParam as the event and lParam as its value: 2 and 55 here.
        const Step steps[] = {
            {WM_UI_RUN_PAGE_JS, HeapText(L"refreshFiles()"), 0, files, L"refreshFiles()"},
            {WM_UI_DOWNLOAD_STATUS, 2, 55, files,
             L"handCallBack(\"{\\\"Event\\\":2, \\\"EventValue\\\":55}\")"},
            // Cancelling an empty list still tells the page, with event 4 and value 1.
            {WM_UI_CANCEL_DOWNLOAD, HeapText(L""), 0, files,
             L"handCallBack(\"{\\\"Event\\\":4, \\\"EventValue\\\":1}\")"},
            {WM_UI_REFRESH_LIVE_LIST, 0, 0, Webkit(main.window, L"meeting_ie"), L"refreshLiveListHandler()"},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(WideToUtf8(step.script));
            // Counted anew for each step, so a script left from an earlier step cannot satisfy
            // this one.
            const size_t before = ScriptCount(step.page);
            PostMessageW(main.Handle(), step.message, step.wParam, step.lParam);
            EXPECT_TRUE(main.Until([&] { return RanSince(step.page, before, step.script); }));
        }
        main.Close(CLOSE_CODE_QUIT);
    });
}

// The message carries no data: the window takes the link from the session data, so the link has to
// be stored before the message is posted.
TEST_F(MainWindowTest, ALaunchLinkAsksTheBackendToJoinWithoutAPassword) {
    RunOne([&](MainSession& main) {
        ASSERT_TRUE(uitest::PortalReady(main));
        AutoJoinParam link;
        link.Action = 0;
        link.MeetingNo = 8880001;
        gdata::GlobalData::getInstance().setAutoJoinParam(link);
        // Requests from the sign-in are already recorded; only those from this index on can have
        // come from the link.
        const size_t before = service_.RequestCount();
        PostMessageW(main.Handle(), WM_UI_JOIN_BY_LINK, 0, 0);
        ASSERT_TRUE(main.Until([&] {
            // The list is fetched again at each check, since requests keep arriving while the test
            // pumps.
            const auto requests = service_.Requests();
            for (size_t i = before; i < requests.size(); ++i)
                if (requests[i].path == "/v22/meeting/JoinMeeting")
                    return true;
            return false;
        }));
        // Clears the link before the window closes, so the session data does not carry it past
        // this test.
        gdata::GlobalData::getInstance().resetAutoJoinParam();
        main.Close(CLOSE_CODE_QUIT);
    });
}

}  // namespace
