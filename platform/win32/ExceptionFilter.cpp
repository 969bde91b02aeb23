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

void GiveDefaultAction(int signal) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(signal);
    _exit(128 + signal);  // should the default action have been to go on
}

void OnFatalSignal(int signal, siginfo_t* info, void* context) {
    LPTOP_LEVEL_EXCEPTION_FILTER filter = g_filter.load();
    if (filter) {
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
        if (verdict == EXCEPTION_CONTINUE_EXECUTION)
            return;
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
    void* mapped = mmap(nullptr, kAlternateStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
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
