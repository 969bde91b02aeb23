// Posting, sending and retrieval order of the win32 stand-in.

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TestWindow.h"
#include "win32/testing/Win32Testing.h"

namespace {

using win32::testing::PumpPending;
using win32::testing::PumpUntil;
using win32test::Received;
using win32test::TestWindow;
using win32test::WindowThread;

// Values from WM_USER up are left to a window class's own use, so system messages cannot be
// mistaken for these three.
constexpr UINT kPing = WM_USER + 1;
constexpr UINT kPong = WM_USER + 2;
constexpr UINT kOther = WM_USER + 3;

TEST(Messages, PostsFromEveryThreadKeepTheirOrderAcrossTheTargetThreadsWindows) {
    // Both windows belong to the test thread, so their posts share one queue.
    TestWindow first;
    TestWindow second;
    TestWindow::ClearGlobalLog();
    constexpr int kPosters = 4;
    constexpr int kEach = 500;
    std::vector<std::thread> posters;
    for (int poster = 0; poster < kPosters; ++poster) {
        // poster is captured by value because the loop variable changes while the threads run.
        posters.emplace_back([&, poster] {
            for (int i = 0; i < kEach; ++i) {
                // Alternate windows: the order holds per target thread, not per window.
                HWND target = i % 2 ? second.hwnd() : first.hwnd();
                ASSERT_TRUE(PostMessageW(target, kPing, poster, i));
            }
        });
    }
    // Pumping starts while the posters are still at work, so posts arrive between retrievals. The
    // count reaches 2000 only after every post has got through.
    ASSERT_TRUE(PumpUntil([&] { return first.Count(kPing) + second.Count(kPing) == kPosters * kEach; }));
    for (auto& poster : posters)
        poster.join();

    // next[p] is the lParam expected next from poster p. Posters may interleave freely, so each is
    // checked against its own sequence: after 0 and 1 from poster 2, the next must be 2 and must
    // have gone to the first window.
    std::vector<int> next(kPosters, 0);
    for (const Received& received : TestWindow::GlobalLog()) {
        if (received.message != kPing)
            continue;
        const int poster = static_cast<int>(received.wParam);
        ASSERT_EQ(received.lParam, next[poster]) << "poster " << poster;
        EXPECT_EQ(received.window, next[poster] % 2 ? second.hwnd() : first.hwnd());
        ++next[poster];
    }
}

TEST(Messages, SendFromAWorkerBlocksUntilHandledAndReturnsTheHandlersResult) {
    TestWindow window;
    std::atomic<bool> sendReturned{false};
    // A plain bool is enough, since the handler runs on the test thread, which also reads it.
    bool blockedWhileHandled = false;
    window.OnMessage([&](TestWindow&, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message != kPing)
            return std::nullopt;
        // The worker sets sendReturned only after its send returns, so false here means that it is
        // still waiting.
        blockedWhileHandled = !sendReturned.load();
        *reinterpret_cast<int*>(lParam) += 1;  // the sender's stack object is valid during the call
        return 42;
    });
    LRESULT result = 0;
    int onSendersStack = 41;
    std::thread worker([&] {
        result = SendMessageW(window.hwnd(), kPing, 0, reinterpret_cast<LPARAM>(&onSendersStack));
        sendReturned = true;
    });
    // The worker's send finishes only when this thread handles it, so pumping has to come before
    // the join; joining first would deadlock. After the join, result can be read without a lock.
    EXPECT_TRUE(PumpUntil([&] { return sendReturned.load(); }));
    worker.join();
    EXPECT_TRUE(blockedWhileHandled);
    EXPECT_EQ(result, 42);
    EXPECT_EQ(onSendersStack, 42);
}

TEST(Messages, SameThreadSendIsADirectReentrantCall) {
    TestWindow window;
    std::vector<std::string> trace;
    window.OnMessage([&](TestWindow& self, UINT message, WPARAM depth, LPARAM) -> std::optional<LRESULT> {
        if (message != kPing)
            return std::nullopt;
        trace.push_back("enter " + std::to_string(depth));
        // The nested send runs this same handler before it returns. Depth 3 gives 0 + 1, depth 2
        // gives 2 and depth 1 gives 3.
        LRESULT inner = depth < 3 ? SendMessageW(self.hwnd(), kPing, depth + 1, 0) : 0;
        trace.push_back("leave " + std::to_string(depth));
        return inner + 1;
    });
    EXPECT_EQ(SendMessageW(window.hwnd(), kPing, 1, 0), 3);
    EXPECT_EQ(trace,
              (std::vector<std::string>{"enter 1", "enter 2", "enter 3", "leave 3", "leave 2", "leave 1"}));
    EXPECT_EQ(PumpPending(), 0) << "a same-thread send queues nothing";
}

TEST(Messages, TwoThreadsSendingToEachOtherDoNotDeadlock) {
    TestWindow main;
    main.OnMessage([](TestWindow&, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        return message == kPong ? std::optional<LRESULT>(7) : std::nullopt;
    });
    const HWND mainWindow = main.hwnd();
    std::atomic<LRESULT> answeredInPost{0};
    WindowThread worker([&](TestWindow&, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == kPing)  // sent by the main thread, which is blocked in that send
            return SendMessageW(mainWindow, kPong, 0, 0) * 10;
        if (message == kOther) {  // posted: sends to the main thread while it sends here
            answeredInPost = SendMessageW(mainWindow, kPong, 0, 0);
            return 0;
        }
        return std::nullopt;
    });

    // This thread is blocked in its own send, yet has to answer the worker's kPong before that
    // send can return: 7 * 10 = 70.
    EXPECT_EQ(SendMessageW(worker.hwnd(), kPing, 0, 0), 70);

    // The worker may be inside the kOther handler, waiting on this thread, when kPing arrives.
    // Each side has to serve incoming sends while it waits for its own.
    ASSERT_TRUE(PostMessageW(worker.hwnd(), kOther, 0, 0));
    EXPECT_EQ(SendMessageW(worker.hwnd(), kPing, 0, 0), 70);
    // A sent message can overtake a posted one, so kOther may still be queued at this point.
    // Pumping lets its kPong be answered.
    EXPECT_TRUE(PumpUntil([&] { return answeredInPost.load() == 7; }));
}

TEST(Messages, PostToANullDestroyedOrUnknownWindowFailsAndThePosterKeepsThePayload) {
    HWND destroyed = nullptr;
    {
        TestWindow window;
        destroyed = window.hwnd();
    }
    struct Case {
        const char* name;
        HWND target;
    };
    // The last handle is reserved without a window ever being created for it.
    const Case cases[] = {
        {"null", nullptr}, {"destroyed", destroyed}, {"never existed", win32::ReserveWindowHandle()}};
    for (const Case& c : cases) {
        auto payload = std::make_unique<std::wstring>(L"payload");
        SetLastError(0);
        // A post that succeeds passes the payload to the receiver, so the poster lets go of it.
        // After a failed post the unique_ptr still owns it, which is what the check below looks
        // for.
        if (PostMessageW(c.target, kPing, 0, reinterpret_cast<LPARAM>(payload.get())))
            payload.release();
        EXPECT_NE(payload, nullptr) << c.name << ": the post must fail, so the poster frees the payload";
        EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE) << c.name;
        EXPECT_EQ(SendMessageW(c.target, WM_CLOSE, 0, 0), 0) << c.name;
        EXPECT_FALSE(IsWindow(c.target)) << c.name;
    }
}

TEST(Messages, AMessageQueuedForAWindowDestroyedMeanwhileIsDropped) {
    TestWindow survivor;
    // Held by pointer so that the window can be destroyed while its message is still queued.
    auto doomed = std::make_unique<TestWindow>();
    const HWND doomedWindow = doomed->hwnd();
    TestWindow::ClearGlobalLog();
    ASSERT_TRUE(PostMessageW(doomedWindow, kPing, 0, 0));
    doomed.reset();
    // This later post serves as a marker. Posts to one thread keep their order, so once it has
    // arrived, the earlier message would have been delivered too.
    ASSERT_TRUE(PostMessageW(survivor.hwnd(), kPing, 0, 0));
    ASSERT_TRUE(PumpUntil([&] { return survivor.Count(kPing) == 1; }));
    for (const Received& received : TestWindow::GlobalLog())
        EXPECT_FALSE(received.window == doomedWindow && received.message == kPing);
}

TEST(Messages, AWindowsLastDrainSeesEveryPostThatSucceeded) {
    // A window frees what its queued messages carry in WM_NCDESTROY; a worker posting at that
    // moment must either be in the drain or be told the post failed, never strand its payload.
    std::vector<LPARAM> drained;
    bool postFromWorkerFailed = false;
    auto window = std::make_unique<TestWindow>();
    ASSERT_TRUE(PostMessageW(window->hwnd(), kPing, 0, 1));
    window->OnMessage([&](TestWindow& self, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_NCDESTROY)
            return std::nullopt;
        MSG queued;
        // The filter takes only this window's kPing messages, and the queue must still give them
        // up during WM_NCDESTROY.
        while (PeekMessageW(&queued, self.hwnd(), kPing, kPing, PM_REMOVE))
            drained.push_back(queued.lParam);
        const HWND target = self.hwnd();
        // Joining inside the handler places the whole post after the drain but before the
        // destruction ends. Nobody would collect the message by then, so the post has to fail.
        std::thread([&] { postFromWorkerFailed = !PostMessageW(target, kPing, 0, 2); }).join();
        return std::nullopt;
    });
    window.reset();
    EXPECT_EQ(drained, std::vector<LPARAM>{1});
    EXPECT_TRUE(postFromWorkerFailed);
}

TEST(Messages, SentMessagesComeFirstThenPostedOnesInOrderThenTimers) {
    TestWindow window;
    const HWND mainWindow = window.hwnd();
    win32::testing::ManualClock clock;
    ASSERT_TRUE(SetTimer(mainWindow, 1, 100, nullptr));
    // The manual clock makes the timer due without real waiting, and before either post is made,
    // so its last place below is not due to lateness.
    clock.Advance(std::chrono::milliseconds(100));
    ASSERT_TRUE(PostMessageW(mainWindow, kPing, 1, 0));
    ASSERT_TRUE(PostMessageW(mainWindow, kPing, 2, 0));
    // The worker leaves a sent message in the main thread's queue while the main thread
    // waits without handling anything (SMTO_BLOCK).
    WindowThread worker([&](TestWindow&, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // SendNotifyMessageW does not wait for a window of another thread, so the worker can
        // return while kPong is pending. A plain send would wait on a main thread that is itself
        // waiting.
        if (message == kOther)
            SendNotifyMessageW(mainWindow, kPong, 0, 0);
        return std::nullopt;
    });
    ASSERT_NE(SendMessageTimeoutW(worker.hwnd(), kOther, 0, 0, SMTO_BLOCK, 10000, nullptr), 0);
    window.ClearLog();

    // Three retrievals produce four log entries: the first GetMessageW runs the sent kPong inside
    // the call and then returns the first posted kPing.
    for (int i = 0; i < 3; ++i) {
        MSG msg;
        ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
        DispatchMessageW(&msg);
    }
    std::vector<std::pair<UINT, WPARAM>> order;
    for (const Received& received : window.Log()) {
        if (received.message == kPing || received.message == kPong || received.message == WM_TIMER)
            order.emplace_back(received.message, received.wParam);
    }
    EXPECT_EQ(order,
              (std::vector<std::pair<UINT, WPARAM>>{{kPong, 0}, {kPing, 1}, {kPing, 2}, {WM_TIMER, 1}}));
    KillTimer(mainWindow, 1);
}

TEST(Messages, PeekMessageTakesWhatTheFilterAcceptsAndLeavesTheRestInOrder) {
    TestWindow first;
    TestWindow second;
    ASSERT_TRUE(PostMessageW(first.hwnd(), kPing, 1, 0));
    ASSERT_TRUE(PostMessageW(second.hwnd(), kPong, 2, 0));
    ASSERT_TRUE(PostMessageW(first.hwnd(), kOther, 3, 0));
    MSG msg;
    // The zero range accepts any message, so only the window filter applies, and it passes over
    // the older kPing for the first window.
    ASSERT_TRUE(PeekMessageW(&msg, second.hwnd(), 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 2u);
    // PM_NOREMOVE copies the message and leaves it queued, which is why 3 turns up again in the
    // final drain.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, kOther, kOther, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(PeekMessageW(&msg, second.hwnd(), 0, 0, PM_REMOVE));
    std::vector<WPARAM> rest;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        rest.push_back(msg.wParam);
    EXPECT_EQ(rest, (std::vector<WPARAM>{1, 3}));
}

TEST(Messages, WmQuitToAWindowIsOrdinaryAndOnlyTheQuitRequestEndsGetMessage) {
    TestWindow window;
    ASSERT_TRUE(PostMessageW(window.hwnd(), WM_QUIT, 0, 0));
    // The quit request waits until the posted messages are taken, and its exit code arrives as
    // wParam.
    PostQuitMessage(3);
    MSG msg;
    // The return value is still true, although the message number is WM_QUIT, because this one was
    // posted to a window.
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.hwnd, window.hwnd());
    DispatchMessageW(&msg);
    EXPECT_EQ(window.Count(WM_QUIT), 1u);
    EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.wParam, 3u);
}

TEST(Messages, SendMessageTimeoutGivesUpOnAHungReceiverAndWithdrawsTheMessage) {
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    WindowThread worker([&](TestWindow&, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == kPing) {  // the receiver hangs in this handler
            entered.set_value();
            // The handler waits on a future and not in a message call, so the thread serves no
            // sends until the test releases it.
            released.wait();
        }
        if (message == kOther)
            return 6;
        return std::nullopt;
    });
    ASSERT_TRUE(PostMessageW(worker.hwnd(), kPing, 0, 0));
    // Without this wait, kPong could reach the worker before the hang begins and be answered, as
    // sent messages go ahead of posted ones.
    entered.get_future().wait();

    DWORD_PTR result = 99;
    SetLastError(0);
    EXPECT_EQ(SendMessageTimeoutW(worker.hwnd(), kPong, 0, 0, SMTO_BLOCK, 50, &result), 0);
    EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);

    release.set_value();
    // The worker has to be released first. kOther was sent after kPong, so its answer shows that
    // the worker is past the point where a kPong left in the queue would have run.
    EXPECT_NE(SendMessageTimeoutW(worker.hwnd(), kOther, 0, 0, SMTO_BLOCK, 10000, &result), 0);
    EXPECT_EQ(result, 6u);
    EXPECT_EQ(worker.window().Count(kPong), 0u) << "the timed-out message must never run";
}

TEST(Messages, SendMessageTimeoutHandsCopyDataAcrossAndFailsForAGoneWindow) {
    std::mutex mutex;
    std::wstring received;
    WindowThread worker([&](TestWindow&, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message != WM_COPYDATA)
            return std::nullopt;
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        std::lock_guard<std::mutex> lock(mutex);
        // The text belongs to the sender and can be relied on only during the call, so it is
        // copied, up to its closing zero. The lock is needed because this runs on the worker
        // thread.
        received = static_cast<const wchar_t*>(data->lpData);
        return TRUE;
    });
    std::wstring link = L"--url=orsen://meet.example?num=123";
    COPYDATASTRUCT data;
    data.dwData = 1;
    // The size is in bytes and includes the terminator: 34 characters and a zero make 140 bytes
    // with a four-byte wchar_t.
    data.cbData = static_cast<DWORD>((link.size() + 1) * sizeof(wchar_t));
    data.lpData = link.data();
    DWORD_PTR result = 0;
    // The return value says only whether the message was handled in time; the handler's own answer
    // comes back through result.
    EXPECT_NE(SendMessageTimeoutW(worker.hwnd(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_BLOCK,
                                  1000, &result),
              0);
    EXPECT_EQ(result, static_cast<DWORD_PTR>(TRUE));
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(received, link);
    }

    HWND gone = nullptr;
    {
        TestWindow window;
        gone = window.hwnd();
    }
    EXPECT_EQ(
        SendMessageTimeoutW(gone, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_BLOCK, 100, &result),
        0);
    // The error differs from ERROR_TIMEOUT, so a sender can tell a window that is gone from one
    // that hangs.
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

}  // namespace
