// The library's private platform pieces on their own: the thread pool's wait-and-cancel,
// the shell's registry values, URL cracking, and WinINet's rule that closing a request with
// a pending operation completes it once, later, on another thread.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "TestHome.h"
#include "shlwapi/ShellRegistry.h"
#include "support/TestCertificates.h"
#include "support/TestService.h"
#include "threadpool/Threadpool.h"
#include "winbase/Utf8.h"
#include "winbase/WinBase.h"
#include "wininet/WinINet.h"

namespace telemetry_test {
namespace {

// Callbacks that block until released, counting how many started and finished.
struct Blocking {
    std::mutex mutex;
    std::condition_variable changed;
    int started = 0;
    int finished = 0;
    bool released = false;

    // One work run. The context is the shared Blocking, so it must outlive every run. The run
    // counts itself as started before it blocks, which lets WaitForStarted tell that a pool thread
    // is really occupied.
    static void Run(PTP_CALLBACK_INSTANCE, PVOID context, PTP_WORK) {
        auto* self = static_cast<Blocking*>(context);
        std::unique_lock<std::mutex> lock(self->mutex);
        ++self->started;
        self->changed.notify_all();
        // The wait gives up the mutex while it sleeps, so a second run can enter and be counted
        // while the first is still blocked here.
        self->changed.wait(lock, [&] { return self->released; });
        ++self->finished;
    }
    void WaitForStarted(int count) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return started >= count; });
    }
    // The flag is never reset: a run that starts after Release passes straight through.
    void Release() {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }
    int Finished() {
        std::lock_guard<std::mutex> lock(mutex);
        return finished;
    }
};

void CountRun(PTP_CALLBACK_INSTANCE, PVOID context, PTP_WORK) {
    ++*static_cast<std::atomic<int>*>(context);
}

// Fills the pool with blocked runs so that later submissions can only queue, then tells the two
// effects of a cancelling wait apart: queued runs vanish, while runs already started are waited
// for.
TEST(Threadpool, WaitingWithCancelDropsQueuedRunsAndWaitsForRunningOnes) {
    Blocking blocking;
    std::atomic<int> counted{0};
    PTP_WORK busy = CreateThreadpoolWork(&Blocking::Run, &blocking, nullptr);
    PTP_WORK queued = CreateThreadpoolWork(&CountRun, &counted, nullptr);
    ASSERT_NE(busy, nullptr);
    ASSERT_NE(queued, nullptr);
    SubmitThreadpoolWork(busy);
    SubmitThreadpoolWork(busy);
    blocking.WaitForStarted(2);  // both pool threads are taken
    for (int k = 0; k < 3; ++k)
        SubmitThreadpoolWork(queued);

    WaitForThreadpoolWorkCallbacks(queued, TRUE);  // drops the three waiting runs
    // No count can be -1, so a waiter that never stored its result would show up in the check
    // below.
    int finishedWhenTheWaitReturned = -1;
    // The wait for the busy work blocks until its runs finish, and they finish only after Release,
    // so the wait needs a thread of its own. Release may come before or after the wait begins;
    // either way it must not return until both runs are done.
    std::thread waiter([&] {
        WaitForThreadpoolWorkCallbacks(busy, TRUE);
        finishedWhenTheWaitReturned = blocking.Finished();
    });
    blocking.Release();
    waiter.join();
    // Read after the join, so the waiter's plain int needs no lock. A value of 0 or 1 would mean
    // the wait returned while a callback was still using its context.
    EXPECT_EQ(finishedWhenTheWaitReturned, 2);

    // Without cancelling, a wait lets every queued run finish first.
    SubmitThreadpoolWork(queued);
    SubmitThreadpoolWork(queued);
    WaitForThreadpoolWorkCallbacks(queued, FALSE);
    // This also proves the earlier cancellation: had the three dropped runs survived, the count
    // would be 5 and not 2.
    EXPECT_EQ(counted, 2);
    CloseThreadpoolWork(queued);
    CloseThreadpoolWork(busy);
}

TEST(ShellRegistry, ValuesAreStoredPerUserAndReadWithinTheCallersBuffer) {
    TestHome home;
    const char* key = "Software\\QueltSDK";
    const std::string digest = "0123456789abcdef0123456789abcdef";
    // The length 32 leaves out the terminating NUL, so the value is stored unterminated, and the
    // size of 33 read back below includes a NUL the read added.
    ASSERT_EQ(SHSetValueA(HKEY_CURRENT_USER, key, "marker", REG_SZ, digest.data(), 32), ERROR_SUCCESS);

    char data[256];
    DWORD size = sizeof(data);
    DWORD type = REG_NONE;
    // The key and value names differ in case from those written, so this read succeeds only if
    // lookups ignore case.
    ASSERT_EQ(SHGetValueA(HKEY_CURRENT_USER, "software\\queltsdk", "MARKER", &type, data, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 33u);  // a terminating NUL added where there is room
    EXPECT_STREQ(data, digest.c_str());

    char small[16];
    // The size is the buffer's capacity going in and the data's length coming out, so it is set
    // again before each read. Here 16 goes in and 32, the stored length, comes back with the
    // error.
    size = sizeof(small);
    EXPECT_EQ(SHGetValueA(HKEY_CURRENT_USER, key, "marker", &type, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 32u);

    EXPECT_EQ(SHDeleteValueA(HKEY_CURRENT_USER, key, "marker"), ERROR_SUCCESS);
    size = sizeof(data);
    EXPECT_EQ(SHGetValueA(HKEY_CURRENT_USER, key, "marker", &type, data, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(SHDeleteValueA(HKEY_CURRENT_USER, key, "marker"), ERROR_FILE_NOT_FOUND);
}

// One URL and the outcome expected of it. In the rows with an error only that code is compared;
// their scheme, host, port and path are fillers.
struct CrackCase {
    const wchar_t* url;
    DWORD error;  // ERROR_SUCCESS: cracked
    INTERNET_SCHEME scheme;
    const wchar_t* host;
    INTERNET_PORT port;
    const wchar_t* path;
};

TEST(InternetCrackUrl, SplitsWhatTheClientNeedsAndRefusesTheRest) {
    // A host of 257 characters needs 258 with its NUL, one more than the 257 the host buffer below
    // holds.
    std::wstring longHost = L"https://" + std::wstring(257, L'h') + L"/";
    // The rows cover a fragment that is dropped while %2F in the query stays undecoded, default
    // ports (80, 443 and 21) where the URL names none, an upper-case scheme, an IPv6 host that
    // keeps its brackets, and a port above 65535.
    const CrackCase cases[] = {
        {L"https://telemetry.example:20080/sondar/sdk/getSdkIp?sdkType=4&x=%2F#top", ERROR_SUCCESS,
         INTERNET_SCHEME_HTTPS, L"telemetry.example", 20080, L"/sondar/sdk/getSdkIp?sdkType=4&x=%2F"},
        {L"http://127.0.0.1", ERROR_SUCCESS, INTERNET_SCHEME_HTTP, L"127.0.0.1", 80, L""},
        {L"HTTPS://[::1]/p", ERROR_SUCCESS, INTERNET_SCHEME_HTTPS, L"[::1]", 443, L"/p"},
        {L"ftp://files.example/a", ERROR_SUCCESS, INTERNET_SCHEME_FTP, L"files.example", 21, L"/a"},
        {L"gopher://h/", ERROR_INTERNET_UNRECOGNIZED_SCHEME, INTERNET_SCHEME_UNKNOWN, L"", 0, L""},
        {L"https://h:99999/", ERROR_INTERNET_INVALID_URL, INTERNET_SCHEME_UNKNOWN, L"", 0, L""},
        {L"https:///nohost", ERROR_INTERNET_INVALID_URL, INTERNET_SCHEME_UNKNOWN, L"", 0, L""},
        {longHost.c_str(), ERROR_INSUFFICIENT_BUFFER, INTERNET_SCHEME_UNKNOWN, L"", 0, L""},
    };
    for (const CrackCase& expected : cases) {
        SCOPED_TRACE(winbase::WideToUtf8(expected.url));
        wchar_t host[257];
        wchar_t path[2049];
        // Zeroing leaves the pointers and lengths of the other components empty, which asks for
        // neither user name, password nor a separate query; the query therefore stays attached to
        // the path.
        URL_COMPONENTSW parts{};
        parts.dwStructSize = sizeof(parts);
        parts.lpszHostName = host;
        parts.dwHostNameLength = 257;
        parts.lpszUrlPath = path;
        parts.dwUrlPathLength = 2049;
        BOOL cracked = InternetCrackUrlW(expected.url, 0, 0, &parts);
        if (expected.error != ERROR_SUCCESS) {
            EXPECT_FALSE(cracked);
            EXPECT_EQ(GetLastError(), expected.error);
            continue;
        }
        ASSERT_TRUE(cracked);
        EXPECT_EQ(parts.nScheme, expected.scheme);
        EXPECT_EQ(std::wstring(host), expected.host);
        EXPECT_EQ(parts.nPort, expected.port);
        EXPECT_EQ(std::wstring(path), expected.path);
    }
}

// What the status callback saw, guarded by the lock a caller also holds around
// InternetCloseHandle (as the library's shut-down does).
struct Observed {
    // Taken before `mutex` wherever both are held. A completion delivered inside the close would
    // need this lock while the closing thread still holds it.
    std::mutex callerLock;
    std::mutex mutex;
    std::condition_variable changed;
    int completions = 0;
    DWORD error = 0;
    std::thread::id thread;
};
// OnStatus finds its record through this pointer, so it is set before the session exists and
// cleared only after the session is closed and no callback can follow.
Observed* g_observed = nullptr;

void OnStatus(HINTERNET, DWORD_PTR, DWORD status, LPVOID information, DWORD) {
    if (status != INTERNET_STATUS_REQUEST_COMPLETE)
        return;
    std::lock_guard<std::mutex> caller(g_observed->callerLock);
    std::lock_guard<std::mutex> lock(g_observed->mutex);
    ++g_observed->completions;
    // For this status the information is an INTERNET_ASYNC_RESULT. The error is copied out because
    // the structure is only borrowed for the duration of the callback.
    g_observed->error = static_cast<INTERNET_ASYNC_RESULT*>(information)->dwError;
    g_observed->thread = std::this_thread::get_id();
    g_observed->changed.notify_all();
}

TEST(WinINet, ClosingARequestWithAPendingOperationCompletesItOnceOnAnotherThread) {
    testsupport::TestService service(testsupport::TestService::Https);
    auto gate = std::make_shared<testsupport::Gate>();
    testsupport::Reply held = testsupport::Reply::Text("late");
    held.hold = gate;
    service.On("GET", "/held", held);
    Observed observed;
    g_observed = &observed;

    HINTERNET session =
        InternetOpenW(L"Mozilla/5.0", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, INTERNET_FLAG_ASYNC);
    ASSERT_NE(session, nullptr);
    std::wstring caFile = winbase::Utf8ToWide(testsupport::TestCertificates::Get().caFile);
    ASSERT_TRUE(InternetSetOptionW(session, INTERNET_OPTION_TRUSTED_CA_FILE, caFile.data(),
                                   static_cast<DWORD>(caFile.size())));
    InternetSetStatusCallbackW(session, &OnStatus);
    // The context, 7 here and for the request, must not be zero, since WinINet makes no status
    // callbacks for operations begun with a zero context. OnStatus ignores its value.
    HINTERNET connection = InternetConnectW(session, L"127.0.0.1", service.Port(), nullptr, nullptr,
                                            INTERNET_SERVICE_HTTP, 0, 7);
    HINTERNET request = HttpOpenRequestW(connection, L"GET", L"/held", L"HTTP/1.1", nullptr, nullptr,
                                         INTERNET_FLAG_SECURE | INTERNET_FLAG_RELOAD, 7);
    ASSERT_NE(request, nullptr);
    // FALSE with ERROR_IO_PENDING means the send has started asynchronously. The service holds its
    // reply, so once the request has arrived the operation is surely still pending when the handle
    // is closed.
    ASSERT_FALSE(HttpSendRequestA(request, nullptr, 0, nullptr, 0));
    ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
    ASSERT_TRUE(service.WaitForRequests(1));

    {
        std::lock_guard<std::mutex> caller(observed.callerLock);
        EXPECT_TRUE(InternetCloseHandle(request));
        std::lock_guard<std::mutex> lock(observed.mutex);
        EXPECT_EQ(observed.completions, 0);  // nothing was delivered inside the close
    }
    {
        // The caller's lock was released with the block above; OnStatus needs it before it can
        // count the completion. The wait is bounded so that a lost completion fails the test
        // instead of hanging it.
        std::unique_lock<std::mutex> lock(observed.mutex);
        ASSERT_TRUE(observed.changed.wait_for(lock, std::chrono::seconds(20),
                                              [&] { return observed.completions > 0; }));
    }
    EXPECT_FALSE(InternetCloseHandle(request));  // a closed handle is gone
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    InternetCloseHandle(connection);
    InternetCloseHandle(session);  // joins the workers: nothing can follow
    // Opened only after everything is closed, so the held reply cannot finish the request normally
    // and hide the cancellation.
    gate->Release();

    std::lock_guard<std::mutex> lock(observed.mutex);
    // Checked again after the session is closed, because the wait above would also have accepted a
    // first completion that was later followed by a second.
    EXPECT_EQ(observed.completions, 1);
    EXPECT_EQ(observed.error, ERROR_INTERNET_OPERATION_CANCELLED);
    EXPECT_NE(observed.thread, std::this_thread::get_id());
    g_observed = nullptr;
}

}  // namespace
}  // namespace telemetry_test
