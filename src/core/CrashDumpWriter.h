#pragma once
// CrashDumpWriter turns a crash anywhere in the process (an unhandled exception: here a fatal
// signal, see win32/ExceptionFilter.h) into a dump file next to the logs, tells the user in
// a message box when that failed (if asked to), and ends the process with 128 + the signal
// number. wWinMain constructs one as its very first step, on its stack, so it covers the
// whole run; the last one constructed is the process's current writer.
//
// The dump: <roaming folder>/OrsenTest/logs/<executable name>.<seconds since 1970>.dmp
// (beside the executable on Windows XP). The folder is not created: without it the dump
// cannot be written, and the message says so.
//
// The crash runs in a signal handler, perhaps with the heap corrupted or its lock held by
// another thread, so writing the dump takes async-signal-safe system calls only: the folder,
// the name and every buffer are prepared when the writer is made; the crash formats the time,
// opens the file with open(2), writes it with write(2) and ends the process; no heap, no
// locks, no stdio. Only the message box of a failure is not so; should it hang, the exception
// filter's watchdog ends the process with the crash's code. A second thread that crashes meanwhile waits
// until the first one has ended the process; a crash inside the crash path ends it at once.

#include "win32/ExceptionFilter.h"
#include "win32/Types.h"

class CrashDumpWriter {
public:
    explicit CrashDumpWriter(bool showMessages);
    ~CrashDumpWriter();
    CrashDumpWriter(const CrashDumpWriter&) = delete;
    CrashDumpWriter& operator=(const CrashDumpWriter&) = delete;

    // Writes the dump and ends the process; returns only when there is nothing to handle.
    LONG HandleException(EXCEPTION_POINTERS* exception);

    // The dump file for a crash at `seconds` since 1970, into dumpPath_ (and its UTF-8 form).
    void MakeDumpPath(long seconds);
    const wchar_t* DumpPath() const { return dumpPath_; }

private:
    static LONG WINAPI Filter(EXCEPTION_POINTERS* exception);
    void ShowFailure(const wchar_t* what, DWORD error) const;

    // Enough for MAX_PATH characters of any kind, a dot, the seconds and ".dmp".
    static constexpr size_t kUtf8PathBytes = MAX_PATH * 4 + 32;

    EXCEPTION_POINTERS* exception_ = nullptr;
    wchar_t dumpPath_[MAX_PATH] = {};
    wchar_t exeFolder_[MAX_PATH] = {};  // with its trailing "/"
    wchar_t exeName_[MAX_PATH] = {};
    wchar_t dumpFolder_[MAX_PATH] = {};  // with its trailing "/"
    int showMessages_ = 0;
    char dumpStemUtf8_[kUtf8PathBytes] = {};  // the dump folder, the executable name and "."
    char dumpPathUtf8_[kUtf8PathBytes] = {};
};
