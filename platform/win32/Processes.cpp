/*
 * Answers questions about processes from /proc and acts on them through pidfds.
 * CreateToolhelp32Snapshot reads the whole list once into a SnapshotObject, and the two Process32
 * functions walk it through FillEntry with a cursor stored in that object. OpenProcess pairs an id
 * with a pidfd in a ProcessObject, which QueryFullProcessImageNameW and TerminateProcess look up
 * after first checking for the pseudo handle of the calling process. Failures set the last error
 * and return FALSE, null or INVALID_HANDLE_VALUE.
 */
#include "win32/Processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "win32/Error.h"
#include "win32/PlatformTrace.h"
#include "win32/internal/Encoding.h"

namespace {

// The value GetCurrentProcess gives; it never names a registered handle.
HANDLE CurrentProcessPseudoHandle() {
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
}

struct Entry {
    DWORD id = 0;
    DWORD parent = 0;
    std::wstring exeFile;
};

// The entries are complete before the handle is registered; after that only the cursor `next`
// moves.
class SnapshotObject : public win32::KernelObject {
public:
    std::vector<Entry> entries;
    size_t next = 0;
};

// The descriptor stays tied to one process, while the id serves to build /proc paths and the trace
// text. The object owns the descriptor, so OpenProcess can return early without closing it.
class ProcessObject : public win32::KernelObject {
public:
    ProcessObject(pid_t id, int pidfd) : id_(id), pidfd_(pidfd) {}
    ~ProcessObject() override { close(pidfd_); }

    pid_t Id() const { return id_; }
    // The process this handle was opened for is still there (not merely its id).
    bool Alive() const { return syscall(SYS_pidfd_send_signal, pidfd_, 0, nullptr, 0) == 0; }
    // Alive sends signal 0, which only tests; this one delivers SIGKILL. False when the process is
    // gone or may not be signalled.
    bool Kill() const { return syscall(SYS_pidfd_send_signal, pidfd_, SIGKILL, nullptr, 0) == 0; }

private:
    pid_t id_;
    int pidfd_;
};

std::string ProcFile(pid_t id, const char* leaf) {
    return "/proc/" + std::to_string(id) + "/" + leaf;
}

// The executable's path, "" when it cannot be read (another user's process, a kernel thread).
std::string ExecutablePath(pid_t id) {
    std::string path(4096, '\0');
    ssize_t length = readlink(ProcFile(id, "exe").c_str(), path.data(), path.size());
    // readlink cuts a long path without saying so and adds no terminator. A result that fills the
    // buffer may be cut, so it counts as unreadable.
    if (length <= 0 || static_cast<size_t>(length) >= path.size())
        return std::string();
    path.resize(static_cast<size_t>(length));
    return path;
}

// Parent id and command name from /proc/<id>/stat: "id (name) state parent ...". The name
// may hold spaces and parentheses, so it ends at the last ")".
bool ReadStat(pid_t id, DWORD& parent, std::string& name) {
    std::ifstream in(ProcFile(id, "stat"));
    std::string line;
    if (!std::getline(in, line))
        return false;
    // For "42 (a) b) S 7", the first "(" and the last ")" give the name "a) b"; scanning after
    // that ")" then finds state S and parent 7, whatever the name holds.
    size_t open = line.find('(');
    size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return false;
    name = line.substr(open + 1, close - open - 1);
    char state = 0;
    long parentId = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &parentId) != 2)
        return false;
    parent = static_cast<DWORD>(parentId);
    return true;
}

// Serves both the first and the next call; `first` just rewinds the cursor, so one snapshot can be
// walked repeatedly. A failed call leaves the caller's entry untouched.
bool FillEntry(HANDLE snapshot, PROCESSENTRY32W* entry, bool first) {
    auto object = win32::LookupKernelObjectAs<SnapshotObject>(snapshot);
    // dwSize must be set by the caller; a smaller value means a structure too short to fill.
    if (!object || !entry || entry->dwSize < sizeof(PROCESSENTRY32W)) {
        SetLastError(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return false;
    }
    if (first)
        object->next = 0;
    if (object->next >= object->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return false;
    }
    const Entry& next = object->entries[object->next++];
    entry->th32ProcessID = next.id;
    entry->th32ParentProcessID = next.parent;
    // One place is kept for the terminator, so longer names are cut to MAX_PATH - 1 characters.
    size_t length = std::min(next.exeFile.size(), static_cast<size_t>(MAX_PATH - 1));
    next.exeFile.copy(entry->szExeFile, length);
    entry->szExeFile[length] = L'\0';
    return true;
}

}  // namespace

DWORD GetCurrentProcessId() {
    return static_cast<DWORD>(getpid());
}

HANDLE GetCurrentProcess() {
    return CurrentProcessPseudoHandle();
}

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD) {
    if (!(flags & TH32CS_SNAPPROCESS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    DIR* proc = opendir("/proc");
    if (!proc) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    auto snapshot = std::make_shared<SnapshotObject>();
    while (dirent* item = readdir(proc)) {
        char* end = nullptr;
        long id = std::strtol(item->d_name, &end, 10);
        // /proc also lists things that are not processes: "self" converts to 0, and a name with
        // letters after its digits leaves `end` short of the terminator.
        if (id <= 0 || *end != '\0')
            continue;
        Entry entry;
        entry.id = static_cast<DWORD>(id);
        std::string name;
        if (!ReadStat(static_cast<pid_t>(id), entry.parent, name))
            continue;  // gone meanwhile
        std::string exe = ExecutablePath(static_cast<pid_t>(id));
        // The name from stat may have been shortened by the kernel, so the executable's file name
        // is preferred. "/usr/bin/foo" gives "foo"; without a slash, npos + 1 wraps to 0 and the
        // whole text is kept.
        if (!exe.empty())
            name = exe.substr(exe.rfind('/') + 1);
        entry.exeFile = win32::internal::FromUtf8(name);
        snapshot->entries.push_back(std::move(entry));
    }
    closedir(proc);
    return win32::RegisterKernelObject(snapshot);
}

BOOL Process32FirstW(HANDLE snapshot, PROCESSENTRY32W* entry) {
    return FillEntry(snapshot, entry, true) ? TRUE : FALSE;
}

BOOL Process32NextW(HANDLE snapshot, PROCESSENTRY32W* entry) {
    return FillEntry(snapshot, entry, false) ? TRUE : FALSE;
}

// The requested access and inheritance play no part; what decides is whether the process exists
// and belongs to this user.
HANDLE OpenProcess(DWORD, BOOL, DWORD processId) {
    const pid_t id = static_cast<pid_t>(processId);
    // An id above the range of pid_t turns negative here and is refused like zero.
    if (id <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The descriptor first: whatever is read about the id afterwards is about this process,
    // or the descriptor shows it gone.
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, id, 0));
    if (pidfd < 0) {
        SetLastError(errno == EPERM ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    fcntl(pidfd, F_SETFD, FD_CLOEXEC);
    auto process = std::make_shared<ProcessObject>(id, pidfd);
    struct stat owner {};
    // The order matters. The owner is looked up by id, and Alive afterwards shows that the id
    // still belonged to the process behind the descriptor; otherwise the owner read could be a
    // newcomer's.
    if (stat(ProcFile(id, "").c_str(), &owner) != 0 || !process->Alive()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (owner.st_uid != getuid()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return win32::RegisterKernelObject(process);
}

BOOL QueryFullProcessImageNameW(HANDLE process, DWORD, LPWSTR exeName, DWORD* size) {
    if (!exeName || !size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string path;
    if (process == CurrentProcessPseudoHandle()) {
        path = ExecutablePath(getpid());
    } else {
        auto object = win32::LookupKernelObjectAs<ProcessObject>(process);
        if (!object) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        path = ExecutablePath(object->Id());
        if (!object->Alive())
            path.clear();  // the id may name a newcomer by now
    }
    if (path.empty()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    std::wstring wide = win32::internal::FromUtf8(path);
    // On input the size counts the terminator, on output it does not: a path of 10 characters
    // needs at least 11 and reports 10. When it does not fit, buffer and size stay unchanged.
    if (wide.size() + 1 > *size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    wide.copy(exeName, wide.size());
    exeName[wide.size()] = L'\0';
    *size = static_cast<DWORD>(wide.size());
    return TRUE;
}

BOOL TerminateProcess(HANDLE process, UINT exitCode) {
    // _exit does not return. A parent waiting for the process sees just the low eight bits of the
    // code, so 256 arrives as 0.
    if (process == CurrentProcessPseudoHandle())
        _exit(static_cast<int>(exitCode & 0xFF));
    auto object = win32::LookupKernelObjectAs<ProcessObject>(process);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!object->Kill()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Recorded once the signal has been accepted; the process may still be on its way out.
    win32::RecordPlatformCall("TerminateProcess " + std::to_string(object->Id()));
    return TRUE;
}
