// The runtime's life in a process: its threads and tasks, the command line the application
// shapes, and browsers made asynchronously with identifiers that are never reused.

#include <future>

#include "platform/cef/CefFixture.h"

namespace {

// Registered while the program's globals are set up, before any test runs, so the environment is
// started once for the whole run. The test framework owns the object and deletes it; the pointer
// is here only because a call at this level needs a variable to initialise.
const auto* const kRuntime = ::testing::AddGlobalTestEnvironment(new ceftest::RuntimeEnvironment);

using ceftest::RecordingClient;

TEST(CefRuntimeTest, TheApplicationHearsItsStartOnTheRightThreads) {
    // Both come with the start; a task posted now runs after them.
    EXPECT_TRUE(cef::testing::RunOn(TID_UI, [] {}));
    // A second empty task is needed because each thread has its own queue: what the UI thread has
    // finished says nothing about the renderer's.
    EXPECT_TRUE(cef::testing::RunOn(TID_RENDERER, [] {}));
    // The flags are set on the runtime's threads and read on the test's, hence the atomic loads.
    EXPECT_TRUE(ceftest::TestApp::ContextInitializedOnUi().load());
    EXPECT_TRUE(ceftest::TestApp::WebKitInitializedOnRenderer().load());
}

TEST(CefRuntimeTest, AStartedRuntimeRefusesASecondStartAndWhatItCannotDo) {
    CefSettings settings;
    settings.multi_threaded_message_loop = 1;
    EXPECT_FALSE(CefInitialize(CefMainArgs(), settings, nullptr, nullptr)) << "already running";
    // CefExecuteProcess gives -1 when the process is not one of the runtime's helpers and should
    // carry on. A helper process would get its exit code, zero or more.
    EXPECT_EQ(CefExecuteProcess(CefMainArgs(), nullptr, nullptr), -1) << "this is the client's own process";
}

TEST(CefRuntimeTest, TheCommandLineKeepsTheApplicationsSwitchesAndIsReadOnlyAfterwards) {
    CefRefPtr<CefCommandLine> line = CefCommandLine::GetGlobalCommandLine();
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->HasSwitch(CefString("no-proxy-server")));
    // A switch is found with or without its leading dashes: the line above asks by the bare name,
    // this one with them.
    EXPECT_EQ(line->GetSwitchValue(CefString("--touch-events")).ToString(), "1");
    EXPECT_TRUE(line->IsReadOnly());
    // Appending to a read-only line does nothing and reports nothing, so the only way to see the
    // refusal is to look for the switch afterwards.
    line->AppendSwitch(CefString("late"));
    EXPECT_FALSE(line->HasSwitch(CefString("late")));

    CefRefPtr<CefCommandLine> parsed = CefCommandLine::CreateCommandLine();
    // Covers a switch name in mixed case, a single dash and a quoted argument with a space.
    // Written back, the name is in lower case with its value untouched, "-v" has become "--v", and
    // the quotes are put round the argument again.
    parsed->InitFromString(CefString(L"prog --Proxy-Server=10.0.0.1:8080 -v \"an arg\""));
    EXPECT_EQ(parsed->GetSwitchValue(CefString("proxy-server")).ToString(), "10.0.0.1:8080");
    EXPECT_TRUE(parsed->HasSwitch(CefString("v")));
    CefCommandLine::ArgumentList arguments;
    parsed->GetArguments(arguments);
    // Neither the program's name nor the switches count as arguments, which leaves only the quoted
    // text.
    ASSERT_EQ(arguments.size(), 1u);
    EXPECT_EQ(arguments[0].ToString(), "an arg");
    EXPECT_EQ(parsed->GetCommandLineString().ToString(), "prog --proxy-server=10.0.0.1:8080 --v \"an arg\"");
}

TEST(CefRuntimeTest, TasksRunInOrderOnTheirThread) {
    for (cef_thread_id_t thread : {TID_UI, TID_RENDERER}) {
        // No lock is needed: the tasks write on one thread only, and the test reads after the
        // promise is set, which makes those writes visible here. Each task shares ownership of
        // both values.
        auto order = std::make_shared<std::vector<int>>();
        auto onThread = std::make_shared<bool>(true);
        std::promise<void> done;
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(CefPostTask(thread, CefCreateClosureTask([order, onThread, thread, i] {
                                        order->push_back(i);
                                        *onThread = *onThread && CefCurrentlyOn(thread);
                                    })));
        // Posted after the five numbered tasks, so when it runs they must have run too. Were the
        // order not kept, the list compared below could be short or mixed.
        ASSERT_TRUE(CefPostTask(thread, CefCreateClosureTask([&done] { done.set_value(); })));
        ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_EQ(*order, (std::vector<int>{0, 1, 2, 3, 4}));
        EXPECT_TRUE(*onThread);
        EXPECT_FALSE(CefCurrentlyOn(thread)) << "the test's thread is neither";
    }
}

TEST(CefRuntimeTest, ABrowserIsMadeLaterWithAnIdentifierNoOtherBrowserHad) {
    CefRefPtr<RecordingClient> first = new RecordingClient;
    CefRefPtr<RecordingClient> second = new RecordingClient;
    // The call only says whether the request was accepted. The browser itself arrives through the
    // client, which is why each one is waited for below.
    ASSERT_TRUE(CefBrowserHost::CreateBrowser(ceftest::PopupWindow(), first.get(), CefString("about:blank"),
                                              CefBrowserSettings(), nullptr));
    ASSERT_TRUE(CefBrowserHost::CreateBrowser(ceftest::PopupWindow(), second.get(), CefString(),
                                              CefBrowserSettings(), nullptr));
    CefRefPtr<CefBrowser> a = first->WaitForBrowser();
    CefRefPtr<CefBrowser> b = second->WaitForBrowser();
    ASSERT_TRUE(a && b);
    EXPECT_GT(a->GetIdentifier(), 0);
    EXPECT_NE(a->GetIdentifier(), b->GetIdentifier());
    EXPECT_TRUE(IsWindow(a->GetHost()->GetWindowHandle()));
    // No server answers for about:blank, so its load ends with status 0.
    EXPECT_TRUE(first->log.WaitFor("loadend about:blank 0"));
    EXPECT_FALSE(b->HasDocument()) << "nothing was asked of it";

    // Taken before the close. The reference held in the test keeps the object usable afterwards,
    // but without its frame and window, as the checks below show.
    const int closedId = a->GetIdentifier();
    ceftest::CloseAndWait(first, a);
    ceftest::CloseAndWait(second, b);
    EXPECT_EQ(first->log.Events().back(), "closed " + std::to_string(closedId));
    EXPECT_FALSE(a->GetMainFrame()) << "a closed browser has no frames";
    EXPECT_EQ(a->GetHost()->GetWindowHandle(), nullptr);

    CefRefPtr<RecordingClient> third = new RecordingClient;
    CefRefPtr<CefBrowser> c = ceftest::OpenBrowser(third, "about:blank");
    ASSERT_TRUE(c);
    // Both earlier browsers are closed by now, so a runtime that handed out freed identifiers
    // could give this one a number no higher than theirs.
    EXPECT_GT(c->GetIdentifier(), b->GetIdentifier());
    ceftest::CloseAndWait(third, c);
}

TEST(CefRuntimeTest, AChildBrowserNeedsALiveParentWindow) {
    CefWindowInfo info;
    // The handle is a bare number, not a window this test made. The refusal is expected from the
    // call itself, so no browser comes to the client and there is nothing to close.
    info.SetAsChild(reinterpret_cast<HWND>(0x7777), CefRect{0, 0, 10, 10});
    CefRefPtr<RecordingClient> client = new RecordingClient;
    EXPECT_FALSE(CefBrowserHost::CreateBrowser(info, client.get(), CefString("about:blank"),
                                               CefBrowserSettings(), nullptr));
}

}  // namespace
