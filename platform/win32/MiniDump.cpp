/*
 * Writes a crash report as plain text to an open descriptor. WriteMiniDump does the work with
 * stack buffers and direct system calls, sending each piece through a DumpWriter that remembers
 * the first failed write. MiniDumpWriteDump is the handle-based entry: it checks its arguments,
 * finds the descriptor behind the file handle and turns the outcome into a last error.
 */
#include "win32/MiniDump.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "win32/Error.h"
#include "win32/Processes.h"
#include "win32/detail/FileObject.h"

namespace {

// Deeper stacks are cut here. The array lies on the stack, so each further frame costs a pointer's
// size in the crashing thread.
constexpr int kMaxFrames = 128;

// Writes without allocating: fixed buffers and the descriptor only.
class DumpWriter {
public:
    explicit DumpWriter(int descriptor) : descriptor_(descriptor) {}

    void Text(const char* text) { Bytes(text, std::strlen(text)); }

    void Hex(uint64_t value) {
        char digits[19] = "0x";
        // Takes four bits at a time from the top, with shifts of 60, 56 and so on to 0. The width
        // is fixed at "0x" plus 16 digits, hence the 18 bytes: 42 becomes 0x000000000000002a.
        for (int i = 0; i < 16; ++i)
            digits[2 + i] = "0123456789abcdef"[(value >> (60 - 4 * i)) & 0xF];
        Bytes(digits, 18);
    }

    void Decimal(uint64_t value) {
        char digits[21];
        int length = 0;
        // Fills the buffer from its end. For 305 the digits 5, 0, 3 go to places 20, 19 and 18,
        // and the output starts at 21 - 3 = 18. The largest value has 20 digits and fits; zero
        // still gives one digit.
        do {
            digits[20 - length++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value);
        Bytes(digits + 21 - length, static_cast<size_t>(length));
    }

    void Bytes(const char* bytes, size_t length) {
        // A write may take only part of the bytes, so the loop goes on with the rest. An
        // interrupted write is repeated; any other failure clears ok_, which turns all later
        // output into nothing.
        while (ok_ && length > 0) {
            ssize_t written = write(descriptor_, bytes, length);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                ok_ = false;
                return;
            }
            bytes += written;
            length -= static_cast<size_t>(written);
        }
    }

    void CopyFile(const char* path) {
        int source = open(path, O_RDONLY | O_CLOEXEC);
        if (source < 0) {
            // The missing part is noted in the dump and does not count as a failure, since ok_
            // follows writes alone.
            Text("(unreadable)\n");
            return;
        }
        char buffer[4096];
        ssize_t got;
        while ((got = read(source, buffer, sizeof(buffer))) > 0 || (got < 0 && errno == EINTR))
            if (got > 0)
                Bytes(buffer, static_cast<size_t>(got));
        close(source);
    }

    bool Ok() const { return ok_; }

private:
    int descriptor_;
    bool ok_ = true;
};

const char* SignalName(uint64_t signal) {
    switch (signal) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGILL:
            return "SIGILL";
        case SIGFPE:
            return "SIGFPE";
        case SIGABRT:
            return "SIGABRT";
        default:
            return "signal";
    }
}

}  // namespace

bool win32::WriteMiniDump(int descriptor, DWORD processId,
                          const MINIDUMP_EXCEPTION_INFORMATION* exceptionParam) {
    DumpWriter out(descriptor);
    out.Text("Halvo crash dump\nprocess ");
    out.Decimal(processId);
    out.Text("\n");
    if (exceptionParam) {
        out.Text("thread ");
        out.Decimal(exceptionParam->ThreadId);
        out.Text("\n");
        const EXCEPTION_POINTERS* pointers = exceptionParam->ExceptionPointers;
        if (pointers && pointers->ExceptionRecord) {
            const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
            // The first parameter is read as the signal and the second as the faulting address.
            // NumberParameters is checked before each, and a missing one is written as 0.
            uint64_t signal = record.NumberParameters > 0 ? record.ExceptionInformation[0] : 0;
            out.Text("exception ");
            out.Hex(record.ExceptionCode);
            out.Text("\nsignal ");
            out.Decimal(signal);
            out.Text(" ");
            out.Text(SignalName(signal));
            out.Text("\ninstruction ");
            out.Hex(reinterpret_cast<uintptr_t>(record.ExceptionAddress));
            out.Text("\naddress ");
            out.Hex(record.NumberParameters > 1 ? record.ExceptionInformation[1] : 0);
            out.Text("\n");
        }
    }
    // Addresses only: naming them (dladdr) would take the loader's lock.
    out.Text("backtrace:\n");
    void* frames[kMaxFrames];
    // The innermost frame comes first, so the list begins with the dump code itself and the
    // failing function stands further down.
    int depth = backtrace(frames, kMaxFrames);
    for (int i = 0; i < depth; ++i) {
        out.Text("#");
        out.Decimal(static_cast<uint64_t>(i));
        out.Text(" ");
        out.Hex(reinterpret_cast<uintptr_t>(frames[i]));
        out.Text("\n");
    }
    out.Text("maps:\n");
    out.CopyFile("/proc/self/maps");
    return out.Ok();
}

BOOL MiniDumpWriteDump(HANDLE process, DWORD processId, HANDLE file, MINIDUMP_TYPE,
                       const MINIDUMP_EXCEPTION_INFORMATION* exceptionParam, const void*, const void*) {
    // A handle of another kind, such as a mutex, gives null here. The reference keeps the file
    // object alive while writing, even if another thread closes the handle.
    auto object = win32::LookupKernelObjectAs<win32::detail::FileObject>(file);
    if (!object || process != GetCurrentProcess() || processId != GetCurrentProcessId()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!win32::WriteMiniDump(object->Descriptor(), processId, exceptionParam)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}
