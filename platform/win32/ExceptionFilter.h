#pragma once
// The process's unhandled-exception filter. Here the "exceptions" are the fatal signals
// SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT, on whichever thread they strike. The filter
// runs inside the signal handler (on an alternate stack on the thread that installed it, so
// that a stack overflow there can still be reported), with further fatal signals blocked:
// it should write what it must with plain system calls and end the process.
//
// Its verdict: EXCEPTION_EXECUTE_HANDLER ends the process with 128 + the signal number;
// EXCEPTION_CONTINUE_SEARCH gives the signal its default action (the process dies of it);
// EXCEPTION_CONTINUE_EXECUTION returns to the faulting code. A filter that has given no
// verdict a second after the first fatal signal (a hung one) has the process ended with
// 128 + that signal's number by a watchdog (SIGALRM). Thread-safe.

#include "win32/Types.h"

// Exception codes by signal: SIGSEGV EXCEPTION_ACCESS_VIOLATION, SIGBUS
// EXCEPTION_IN_PAGE_ERROR, SIGILL EXCEPTION_ILLEGAL_INSTRUCTION, SIGFPE
// EXCEPTION_INT_DIVIDE_BY_ZERO, SIGABRT STATUS_FATAL_APP_EXIT.
constexpr DWORD EXCEPTION_ACCESS_VIOLATION = 0xC0000005;
constexpr DWORD EXCEPTION_IN_PAGE_ERROR = 0xC0000006;
constexpr DWORD EXCEPTION_ILLEGAL_INSTRUCTION = 0xC000001D;
constexpr DWORD EXCEPTION_INT_DIVIDE_BY_ZERO = 0xC0000094;
constexpr DWORD STATUS_FATAL_APP_EXIT = 0x40000015;

constexpr LONG EXCEPTION_EXECUTE_HANDLER = 1;
constexpr LONG EXCEPTION_CONTINUE_SEARCH = 0;
constexpr LONG EXCEPTION_CONTINUE_EXECUTION = -1;

struct EXCEPTION_RECORD {
    DWORD ExceptionCode = 0;
    DWORD ExceptionFlags = 0;
    EXCEPTION_RECORD* ExceptionRecord = nullptr;
    PVOID ExceptionAddress = nullptr;  // the faulting instruction
    DWORD NumberParameters = 0;
    // [0] the signal number, [1] the address the signal reports (the faulting access for
    // SIGSEGV and SIGBUS).
    ULONG_PTR ExceptionInformation[15] = {};
};

// The interrupted thread's machine state (the signal's ucontext_t).
struct CONTEXT;

struct EXCEPTION_POINTERS {
    EXCEPTION_RECORD* ExceptionRecord = nullptr;
    CONTEXT* ContextRecord = nullptr;
};

using LPTOP_LEVEL_EXCEPTION_FILTER = LONG (*)(EXCEPTION_POINTERS* exception);

// Installs `filter` (null: none, the signals keep their default action) and returns the one
// before it.
LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter);
