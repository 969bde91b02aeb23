#include "core/CrashDumpWriter.h"

#include <atomic>
#include <ctime>
#include <cwchar>
#include <string>

#include "core/Paths.h"
#include "core/SystemHelpers.h"
#include "win32/Error.h"
#include "win32/FileHandle.h"
#include "win32/Files.h"
#include "win32/KernelObject.h"
#include "win32/MessageBox.h"
#include "win32/MiniDump.h"
#include "win32/Module.h"
#include "win32/Processes.h"
#include "win32/Thread.h"

namespace {

constexpr int kWindowsXp = 2;

std::atomic<CrashDumpWriter*> g_currentWriter{nullptr};
// Serialises crashes: created with the first writer, never freed (a crashing thread may still
// wait on it while the process ends).
std::mutex* g_crashLock = nullptr;

// Copies `text` into a MAX_PATH buffer, cut to fit.
void CopyInto(wchar_t* buffer, const std::wstring& text) {
    size_t length = text.size() < MAX_PATH ? text.size() : MAX_PATH - 1;
    text.copy(buffer, length);
    buffer[length] = L'\0';
}

// Appends without allocating; false once the buffer is full.
bool Append(wchar_t* buffer, size_t& used, const wchar_t* text) {
    for (; *text; ++text) {
        if (used + 1 >= MAX_PATH)
            return false;
        buffer[used++] = *text;
    }
    buffer[used] = L'\0';
    return true;
}

void DecimalText(long value, wchar_t (&digits)[24]) {
    wchar_t reversed[24];
    int length = 0;
    bool negative = value < 0;
    unsigned long magnitude =
        negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        reversed[length++] = static_cast<wchar_t>(L'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude && length < 22);
    int out = 0;
    if (negative)
        digits[out++] = L'-';
    while (length)
        digits[out++] = reversed[--length];
    digits[out] = L'\0';
}

}  // namespace

CrashDumpWriter::CrashDumpWriter(bool showMessages) : showMessages_(showMessages ? 1 : 0) {
    if (!g_crashLock)
        g_crashLock = new std::mutex;
    wchar_t path[MAX_PATH] = {};
    if (GetModuleFileNameW(nullptr, path, MAX_PATH) > 0) {
        std::wstring executable = path;
        size_t slash = executable.find_last_of(L"/\\");
        CopyInto(exeName_, slash == std::wstring::npos ? executable : executable.substr(slash + 1));
        CopyInto(exeFolder_, slash == std::wstring::npos ? std::wstring() : executable.substr(0, slash + 1));
    }
    if (GetWinVersionClass() == kWindowsXp)
        CopyInto(dumpFolder_, exeFolder_);
    else
        CopyInto(dumpFolder_, GetRoamingAppDataDir() + L"/OrsenTest/logs/");
    g_currentWriter.store(this);
    SetUnhandledExceptionFilter(&CrashDumpWriter::Filter);
}

CrashDumpWriter::~CrashDumpWriter() {
    // The filter stays installed and, without a writer, leaves crashes to the system.
    CrashDumpWriter* self = this;
    g_currentWriter.compare_exchange_strong(self, nullptr);
}

LONG WINAPI CrashDumpWriter::Filter(EXCEPTION_POINTERS* exception) {
    CrashDumpWriter* writer = g_currentWriter.load();
    return writer ? writer->HandleException(exception) : EXCEPTION_CONTINUE_SEARCH;
}

void CrashDumpWriter::MakeDumpPath(long seconds) {
    wchar_t digits[24];
    DecimalText(seconds, digits);
    size_t used = 0;
    dumpPath_[0] = L'\0';
    if (!Append(dumpPath_, used, dumpFolder_) || !Append(dumpPath_, used, exeName_) ||
        !Append(dumpPath_, used, L".") || !Append(dumpPath_, used, digits) ||
        !Append(dumpPath_, used, L".dmp"))
        dumpPath_[MAX_PATH - 1] = L'\0';
}

LONG CrashDumpWriter::HandleException(EXCEPTION_POINTERS* exception) {
    g_crashLock->lock();  // never released: this thread ends the process
    exception_ = exception;
    MakeDumpPath(static_cast<long>(std::time(nullptr)));

    wchar_t message[MAX_PATH + 128] = {};
    HANDLE file = CreateFileW(dumpPath_, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::swprintf(message, sizeof(message) / sizeof(message[0]),
                      L"Failed to create the mini-dump file '%ls' (error %d)", dumpPath_,
                      static_cast<int>(GetLastError()));
    } else {
        MINIDUMP_EXCEPTION_INFORMATION information;
        information.ThreadId = GetCurrentThreadId();
        information.ExceptionPointers = exception_;
        information.ClientPointers = FALSE;
        if (!MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal, &information,
                               nullptr, nullptr))
            std::swprintf(message, sizeof(message) / sizeof(message[0]),
                          L"Failed to save the mini-dump file to '%ls' (error %d)", dumpPath_,
                          static_cast<int>(GetLastError()));
        CloseHandle(file);
    }
    if (message[0] && showMessages_)
        MessageBoxW(nullptr, message, nullptr, MB_OK);

    int signal = 0;
    if (exception_ && exception_->ExceptionRecord && exception_->ExceptionRecord->NumberParameters > 0)
        signal = static_cast<int>(exception_->ExceptionRecord->ExceptionInformation[0]);
    TerminateProcess(GetCurrentProcess(), signal > 0 ? 128 + signal : 1);
    return EXCEPTION_EXECUTE_HANDLER;
}
