// A small stand-in for the client's start-up, run as a real process by the single-instance
// and crash tests: it takes the single-instance step of the program (ClaimSingleInstance),
// keeps a hidden window of the client's class that reports every copy-data record it is
// handed, or crashes under a crash-dump writer. It reports on standard output, one line per
// event, and logs to standard error.
//
//   instance <link>          the start-up step; as holder, "holder" and then "link <text>" or
//                            "refused" per record; "handed-over" / "no-mutex" otherwise
//   hung <link>              as holder, keeps the window but stops handling messages
//   no-window                holds the mutex, shares windows, has none
//   idle                     "ready", then waits to be ended
//   kill-others              KillOtherInstances, then "done"
//   find                     exit 0 when another process's window of the class is found
//   send <tag> <bytes> <text> hands the text (UTF-16) over with that tag and byte count
//   crash <segv|abort|fpe|ill|bus|heap> [quiet] [xp]  "armed", then the crash under a
//                            CrashDumpWriter (quiet: without messages; xp: as on Windows XP);
//                            heap: with three more threads, one of them always inside the
//                            allocator, a write into a freed chunk and then malloc
//   hung-filter              "armed", then a fault under an exception filter that never
//                            returns
#include <malloc.h>
#include <signal.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "core/CopyDataLink.h"
#include "core/CrashDumpWriter.h"
#include "core/SingleInstance.h"
#include "core/Text.h"
#include "win32/CrossProcessWindows.h"
#include "win32/Error.h"
#include "win32/ExceptionFilter.h"
#include "win32/Message.h"
#include "win32/Mutex.h"
#include "win32/Window.h"
#include "win32/WindowClass.h"
#include "win32/testing/SystemFacts.h"

namespace {

void Report(const std::string& line) {
    std::string text = line + "\n";
    (void)!write(STDOUT_FILENO, text.data(), text.size());
}

LRESULT CALLBACK FormProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        std::wstring link;
        Report(TakeCopiedLaunchLink(lParam, link) ? "link " + WideToUtf8(link) : std::string("refused"));
        return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND CreateForm() {
    WNDCLASSEXW form;
    form.lpfnWndProc = FormProcedure;
    form.lpszClassName = L"HLVForm";
    RegisterClassExW(&form);
    return CreateWindowExW(0, L"HLVForm", L"Halvo", 0, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
}

int RunInstance(const std::string& link, bool hung) {
    win32::ShareWindowsAcrossProcesses();
    HANDLE mutex = nullptr;
    switch (ClaimSingleInstance(Utf8ToWide(link), mutex)) {
        case InstanceClaim::HandedOver:
            Report("handed-over");
            return 0;
        case InstanceClaim::NoMutex:
            Report("no-mutex");
            return 3;
        case InstanceClaim::Holder:
            break;
    }
    if (!CreateForm())
        return 4;
    Report("holder");
    if (hung) {
        pause();  // never handles another message
        return 0;
    }
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
    return 0;
}

int Send(ULONG_PTR tag, DWORD bytes, const std::string& text) {
    win32::ShareWindowsAcrossProcesses();
    HWND window = FindWindowW(L"HLVForm", nullptr);
    if (!window)
        return 1;
    std::u16string storage;
    COPYDATASTRUCT record = MakeLaunchLinkRecord(Utf8ToWide(text), storage);
    record.dwData = tag;
    if (bytes <= storage.size() * sizeof(char16_t))
        record.cbData = bytes;
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record), SMTO_BLOCK, 1000,
                             &result))
        return 2;
    Report("sent " + std::to_string(result));
    return 0;
}

// Called through volatile pointers, so that the compiler can neither drop nor fold the
// allocations the heap crash needs.
void* (*volatile g_allocate)(size_t) = std::malloc;
void (*volatile g_release)(void*) = std::free;

// Threads that are busy elsewhere when the heap breaks: one allocates and frees all the time
// and trims every arena (which takes each arena's lock), two wait.
void StartBystanders() {
    std::thread([] {
        while (true) {
            void* block = g_allocate(200);
            g_release(block);
            malloc_trim(0);
        }
    }).detach();
    for (int i = 0; i < 2; ++i)
        std::thread([] { pause(); }).detach();
}

// Writes into freed chunks of every small size, so that the lists of freed chunks of this
// thread's cache lead to pointers made of the written bytes; then allocates, which the
// allocator notices (abort) or which ends in a fault. Any allocation the crash path made
// would meet the same lists.
[[noreturn]] void CorruptHeap() {
    for (size_t size = 16; size <= 1024; size += 16) {
        auto* chunk = static_cast<unsigned char*>(g_allocate(size));
        g_release(chunk);
        std::memset(chunk, 0x5A, 16);
    }
    for (int i = 0; i < 4; ++i)
        std::memset(g_allocate(48), 0, 48);
    std::abort();  // should the allocator not have noticed
}

// The faults are the point, so UBSan, which would end the process with its own report and
// exit code before the fault, leaves this function alone.
[[noreturn]] __attribute__((no_sanitize("undefined"))) void Crash(const std::string& kind) {
    if (kind == "heap")
        CorruptHeap();
    if (kind == "abort")
        std::abort();
    if (kind == "fpe") {
        volatile int dividend = 7;
        volatile int zero = 0;
        volatile int quotient = dividend / zero;  // a real division: "1 / x" would be folded
        (void)quotient;
    }
    if (kind == "ill")
        __builtin_trap();
    if (kind == "bus")
        raise(SIGBUS);
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    std::abort();
}

}  // namespace

int main(int argc, char** argv) {
    spdlog::set_default_logger(spdlog::stderr_logger_mt("helper"));
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "instance" || mode == "hung")
        return RunInstance(argc > 2 ? argv[2] : "", mode == "hung");
    if (mode == "no-window") {
        win32::ShareWindowsAcrossProcesses();
        HANDLE mutex = CreateMutexW(nullptr, FALSE, L"HalvoDesk");
        Report(mutex && GetLastError() == ERROR_SUCCESS ? "holder" : "taken");
        pause();
        return 0;
    }
    if (mode == "idle") {
        Report("ready");
        pause();
        return 0;
    }
    if (mode == "kill-others") {
        KillOtherInstances();
        Report("done");
        return 0;
    }
    if (mode == "find") {
        win32::ShareWindowsAcrossProcesses();
        return FindWindowW(L"HLVForm", nullptr) ? 0 : 1;
    }
    if (mode == "send" && argc > 4)
        return Send(std::strtoul(argv[2], nullptr, 10),
                    static_cast<DWORD>(std::strtoul(argv[3], nullptr, 10)), argv[4]);
    if (mode == "hung-filter") {
        SetUnhandledExceptionFilter([](EXCEPTION_POINTERS*) -> LONG {
            while (true)
                pause();
        });
        Report("armed");
        Crash("segv");
    }
    if (mode == "crash" && argc > 2) {
        bool quiet = false;
        for (int i = 3; i < argc; ++i) {
            quiet = quiet || std::string(argv[i]) == "quiet";
            if (std::string(argv[i]) == "xp")
                win32::testing::SetSystemVersion(5, 1);
        }
        CrashDumpWriter writer(!quiet);
        if (std::string(argv[2]) == "heap")
            StartBystanders();
        Report("armed");
        Crash(argv[2]);
    }
    return 64;
}
