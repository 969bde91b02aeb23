#pragma once
// CrashDumpWriter turns a crash anywhere in the process (an unhandled exception: here a fatal
// signal, see win32/ExceptionFilter.h) into a dump file next to the logs, tells the user in
// a message box when that failed (if asked to), and ends the process with 128 + the signal
// number. wWinMain constructs one as its very first step, on its stack, so it covers the
// whole run; the last one constructed is the process's current writer.
//
// The dump: <roaming folder>/OrsenTest/logs/<executable name>.<seconds since 1970>.dmp
// (beside the executable on Windows XP). The folder is not created: without it the dump
// cannot be written, and the message says so. Paths are worked out when the writer is made,
// so that the crash itself only formats the time and makes system calls, except on the paths
// that show a message. A second thread that crashes meanwhile waits until the first one has
// ended the process.

#include <mutex>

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

    // The dump file for a crash at `seconds` since 1970, into dumpPath_.
    void MakeDumpPath(long seconds);
    const wchar_t* DumpPath() const { return dumpPath_; }

private:
    static LONG WINAPI Filter(EXCEPTION_POINTERS* exception);

    EXCEPTION_POINTERS* exception_ = nullptr;
    wchar_t dumpPath_[MAX_PATH] = {};
    wchar_t exeFolder_[MAX_PATH] = {};  // with its trailing "/"
    wchar_t exeName_[MAX_PATH] = {};
    wchar_t dumpFolder_[MAX_PATH] = {};  // with its trailing "/"
    int showMessages_ = 0;
};
