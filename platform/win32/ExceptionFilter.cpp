#include "win32/ExceptionFilter.h"

#include <execinfo.h>
#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr size_t kAlternateStackBytes = 64 * 1024;
// How long a filter may take before the watchdog ends the process.
constexpr unsigned kFilterSeconds = 1;

std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> g_filter{nullptr};
std::once_flag g_installed;

DWORD ExceptionCodeOf(int signal) {
    switch (signal) {
        case SIGSEGV:
            return EXCEPTION_ACCESS_VIOLATION;
        case SIGBUS:
            return EXCEPTION_IN_PAGE_ERROR;
        case SIGILL:
            return EXCEPTION_ILLEGAL_INSTRUCTION;
        case SIGFPE:
            return EXCEPTION_INT_DIVIDE_BY_ZERO;
        default:
            return STATUS_FATAL_APP_EXIT;
    }
}

void* InstructionAddress(void* context, siginfo_t* info) {
    const auto* machine = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    if (machine)
        return reinterpret_cast<void*>(machine->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    if (machine)
        return reinterpret_cast<void*>(machine->uc_mcontext.pc);
#else
    (void)machine;
#endif
    return info ? info->si_addr : nullptr;
}

// Gives `signal` the plain `handler` (or SIG_DFL) and lets the calling thread receive it; the
// previous action goes to `previous` when given.
void HandleAndUnblock(int signal, void (*handler)(int), struct sigaction* previous = nullptr) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, previous);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
}

void GiveDefaultAction(int signal) {
    HandleAndUnblock(signal, SIG_DFL);
    raise(signal);
    _exit(128 + signal);  // should the default action have been to go on
}

// The watchdog of a filter: armed by the first fatal signal, it ends the process with that
// signal's code should the filter not have ended it in time.
std::atomic<int> g_watchedSignal{0};
struct sigaction g_alarmBefore;

void OnWatchdog(int) {
    _exit(128 + g_watchedSignal.load());
}

bool ArmWatchdog(int signal) {
    int none = 0;
    if (!g_watchedSignal.compare_exchange_strong(none, signal))
        return false;  // armed by the first crash already
    HandleAndUnblock(SIGALRM, OnWatchdog, &g_alarmBefore);
    alarm(kFilterSeconds);
    return true;
}

void DisarmWatchdog() {
    alarm(0);
    sigaction(SIGALRM, &g_alarmBefore, nullptr);
    g_watchedSignal.store(0);
}

void OnFatalSignal(int signal, siginfo_t* info, void* context) {
    LPTOP_LEVEL_EXCEPTION_FILTER filter = g_filter.load();
    if (filter) {
        const bool armed = ArmWatchdog(signal);
        EXCEPTION_RECORD record;
        record.ExceptionCode = ExceptionCodeOf(signal);
        record.ExceptionAddress = InstructionAddress(context, info);
        record.NumberParameters = 2;
        record.ExceptionInformation[0] = static_cast<ULONG_PTR>(signal);
        record.ExceptionInformation[1] = reinterpret_cast<ULONG_PTR>(info ? info->si_addr : nullptr);
        EXCEPTION_POINTERS pointers;
        pointers.ExceptionRecord = &record;
        pointers.ContextRecord = static_cast<CONTEXT*>(context);
        LONG verdict = filter(&pointers);
        if (verdict == EXCEPTION_CONTINUE_EXECUTION) {
            if (armed)
                DisarmWatchdog();
            return;
        }
        if (verdict == EXCEPTION_EXECUTE_HANDLER)
            _exit(128 + signal);
    }
    GiveDefaultAction(signal);
}

void InstallHandlers() {
    // The first backtrace loads the unwinder; do it now, not inside a crash.
    void* frames[4];
    backtrace(frames, 4);

    // A stack of whole pages from mmap, so that whoever takes it down with the thread (a
    // sanitizer's runtime does) can unmap it.
    void* mapped =
        mmap(nullptr, kAlternateStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    char* alternateStack = mapped == MAP_FAILED ? nullptr : static_cast<char*>(mapped);
    if (alternateStack) {
        stack_t stack{};
        stack.ss_sp = alternateStack;
        stack.ss_size = kAlternateStackBytes;
        sigaltstack(&stack, nullptr);
    }
    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kFatalSignals)
        sigaddset(&action.sa_mask, signal);
    for (int signal : kFatalSignals)
        sigaction(signal, &action, nullptr);
}

}  // namespace

LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter) {
    if (filter)
        std::call_once(g_installed, InstallHandlers);
    return g_filter.exchange(filter);
}
