/*
 * Writes a mini-dump when the process crashes and then ends the process. The constructor prepares
 * the paths in fixed buffers, publishes the writer in a global pointer and installs the static
 * filter, which forwards a crash to that writer. HandleException lets one thread through, formats
 * the file name, writes the dump and terminates with a code derived from the signal. The helpers
 * on that path work on caller-supplied buffers, because the heap may be unusable by then.
 */
#include "core/CrashDumpWriter.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <string>

#include "core/Paths.h"
#include "core/SystemHelpers.h"
#include "core/Text.h"
#include "win32/MessageBox.h"
#include "win32/MiniDump.h"
#include "win32/Module.h"
#include "win32/Processes.h"

namespace {

constexpr int kWindowsXp = 2;

std::atomic<CrashDumpWriter*> g_currentWriter{nullptr};
// The thread that handles a crash (0: none yet) and the signal that brought it: written once,
// by the first crashing thread.
std::atomic<pid_t> g_crashingThread{0};
volatile sig_atomic_t g_crashSignal = 0;

static_assert(std::atomic<pid_t>::is_always_lock_free, "the crash path takes no lock");

// Copies `text` into a MAX_PATH buffer, cut to fit (installation time).
void CopyInto(wchar_t* buffer, const std::wstring& text) {
    size_t length = text.size() < MAX_PATH ? text.size() : MAX_PATH - 1;
    text.copy(buffer, length);
    buffer[length] = L'\0';
}

// Appends without allocating; false once the buffer is full (its text then stops there).
template <typename Char>
bool Append(Char* buffer, size_t capacity, size_t& used, const Char* text) {
    // One place is kept for the terminator, so a buffer of 260 takes at most 259 characters.
    // Because false is returned on a cut, callers can chain calls with && and nothing is added
    // after the gap.
    for (; *text; ++text) {
        if (used + 1 >= capacity) {
            buffer[used] = 0;
            return false;
        }
        buffer[used++] = *text;
    }
    buffer[used] = 0;
    return true;
}

// Digits come out last first and are then turned round: 307 is collected as 7, 0, 3. A 64-bit
// value needs at most 19 digits, a sign and the terminator, which fits in 24.
template <typename Char>
void DecimalText(long value, Char (&digits)[24]) {
    Char reversed[24];
    int length = 0;
    bool negative = value < 0;
    // Negating in unsigned arithmetic also works for the smallest long, whose positive value a
    // long cannot hold.
    unsigned long magnitude =
        negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    // The body runs once even for zero, which gives "0" instead of an empty text.
    do {
        reversed[length++] = static_cast<Char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude && length < 22);
    int out = 0;
    if (negative)
        digits[out++] = static_cast<Char>('-');
    while (length)
        digits[out++] = reversed[--length];
    digits[out] = 0;
}

// The error CreateFileW would report for the failed open(2).
DWORD ErrorOfOpen(int error) {
    return error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG ? ERROR_PATH_NOT_FOUND
                                                                        : ERROR_ACCESS_DENIED;
}

// Follows the shell convention: signal 11 gives 139. Without a signal number the code is 1, so
// that a crash does not look like a normal exit.
int ExitCodeOf(int signal) {
    return signal > 0 ? 128 + signal : 1;
}

}  // namespace

CrashDumpWriter::CrashDumpWriter(bool showMessages) : showMessages_(showMessages ? 1 : 0) {
    wchar_t path[MAX_PATH] = {};
    if (GetModuleFileNameW(nullptr, path, MAX_PATH) > 0) {
        std::wstring executable = path;
        // Splits at the last separator, which stays with the folder: "/opt/app/client" gives
        // "/opt/app/" and "client".
        size_t slash = executable.find_last_of(L"/\\");
        CopyInto(exeName_, slash == std::wstring::npos ? executable : executable.substr(slash + 1));
        CopyInto(exeFolder_, slash == std::wstring::npos ? std::wstring() : executable.substr(0, slash + 1));
    }
    if (GetWinVersionClass() == kWindowsXp)
        CopyInto(dumpFolder_, exeFolder_);
    else
        CopyInto(dumpFolder_, GetRoamingAppDataDir() + L"/OrsenTest/logs/");
    // The conversion to UTF-8 allocates, so it is done now; the crash path only appends the
    // seconds and the extension to this stem.
    std::string stem = WideToUtf8(std::wstring(dumpFolder_) + exeName_ + L".");
    size_t used = 0;
    Append(dumpStemUtf8_, kUtf8PathBytes, used, stem.c_str());
    // Published after the buffers are filled and before the filter is installed, so a crash that
    // reaches the filter finds a complete writer.
    g_currentWriter.store(this);
    SetUnhandledExceptionFilter(&CrashDumpWriter::Filter);
}

CrashDumpWriter::~CrashDumpWriter() {
    // The filter stays installed and, without a writer, leaves crashes to the system.
    CrashDumpWriter* self = this;
    // Clears the pointer only if it still names this writer; one constructed later stays current.
    g_currentWriter.compare_exchange_strong(self, nullptr);
}

LONG WINAPI CrashDumpWriter::Filter(EXCEPTION_POINTERS* exception) {
    CrashDumpWriter* writer = g_currentWriter.load();
    return writer ? writer->HandleException(exception) : EXCEPTION_CONTINUE_SEARCH;
}

// Builds the path twice: the wide form is for messages and DumpPath, the UTF-8 form is what open
// takes. Both come from the same seconds, so they name the same file.
void CrashDumpWriter::MakeDumpPath(long seconds) {
    wchar_t wideDigits[24];
    DecimalText(seconds, wideDigits);
    size_t used = 0;
    dumpPath_[0] = L'\0';
    (void)(Append(dumpPath_, MAX_PATH, used, dumpFolder_) && Append(dumpPath_, MAX_PATH, used, exeName_) &&
           Append(dumpPath_, MAX_PATH, used, L".") && Append(dumpPath_, MAX_PATH, used, wideDigits) &&
           Append(dumpPath_, MAX_PATH, used, L".dmp"));

    char digits[24];
    DecimalText(seconds, digits);
    used = 0;
    dumpPathUtf8_[0] = '\0';
    (void)(Append(dumpPathUtf8_, kUtf8PathBytes, used, dumpStemUtf8_) &&
           Append(dumpPathUtf8_, kUtf8PathBytes, used, digits) &&
           Append(dumpPathUtf8_, kUtf8PathBytes, used, ".dmp"));
}

LONG CrashDumpWriter::HandleException(EXCEPTION_POINTERS* exception) {
    const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
    int signal = 0;
    if (exception && exception->ExceptionRecord && exception->ExceptionRecord->NumberParameters > 0)
        signal = static_cast<int>(exception->ExceptionRecord->ExceptionInformation[0]);
    pid_t none = 0;
    // The first thread to swap 0 for its id owns the crash. On failure the exchange stores the
    // owner's id in `none`, which tells a crash inside this path (own id) from one in another
    // thread.
    if (!g_crashingThread.compare_exchange_strong(none, self)) {
        if (none == self)  // the crash path itself crashed
            _exit(ExitCodeOf(g_crashSignal));
        // pause returns whenever a signal handler has run, so it has to be called again until the
        // process ends.
        while (true)  // another thread writes its dump and ends the process
            pause();
    }
    // Kept in a global so that a nested crash can exit with the code of the first signal, not its
    // own.
    g_crashSignal = signal;

    exception_ = exception;
    // Must come before the open and before ShowFailure, since both read the path buffers it fills.
    MakeDumpPath(static_cast<long>(time(nullptr)));
    // O_NOFOLLOW makes the open fail if the name is a symbolic link, and mode 0600 limits the file
    // to its owner, as a dump holds process memory. A dump of the same second is overwritten.
    int file = open(dumpPathUtf8_, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file < 0) {
        ShowFailure(L"Failed to create the mini-dump file '", ErrorOfOpen(errno));
    } else {
        MINIDUMP_EXCEPTION_INFORMATION information;
        information.ThreadId = static_cast<DWORD>(self);
        information.ExceptionPointers = exception_;
        information.ClientPointers = FALSE;
        bool written = win32::WriteMiniDump(file, static_cast<DWORD>(getpid()), &information);
        close(file);
        if (!written)
            ShowFailure(L"Failed to save the mini-dump file to '", ERROR_ACCESS_DENIED);
    }
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(ExitCodeOf(signal)));
    return EXCEPTION_EXECUTE_HANDLER;
}

// "<what><dump path>' (error <error>)", shown when messages are on. The text is built in a
// fixed buffer; the box itself is the one step of the crash path that may take a lock.
void CrashDumpWriter::ShowFailure(const wchar_t* what, DWORD error) const {
    if (!showMessages_)
        return;
    wchar_t digits[24];
    DecimalText(static_cast<long>(error), digits);
    // The 128 extra places hold the fixed words and the error digits around a path of full length.
    wchar_t message[MAX_PATH + 128];
    size_t used = 0;
    message[0] = L'\0';
    (void)(Append(message, MAX_PATH + 128, used, what) && Append(message, MAX_PATH + 128, used, dumpPath_) &&
           Append(message, MAX_PATH + 128, used, L"' (error ") &&
           Append(message, MAX_PATH + 128, used, digits) && Append(message, MAX_PATH + 128, used, L")"));
    MessageBoxW(nullptr, message, nullptr, MB_OK);
}
