/*
 * Provides mutexes that threads of this process can wait on and whose names are also visible to
 * the user's other processes. Within the process a name leads to one shared MutexObject; across
 * processes a lock file shows that the name is in use. That file affects only whether CreateMutexW
 * reports an existing mutex: waiting and releasing use the object's own owner and count, and do
 * not reach other processes.
 */
#include "win32/Mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "win32/Error.h"
#include "win32/Folders.h"
#include "win32/PlatformTrace.h"
#include "win32/internal/Encoding.h"

namespace {

class MutexObject : public win32::KernelObject {
public:
    explicit MutexObject(std::wstring name) : name_(std::move(name)) {}

    ~MutexObject() override {
        if (lockFd_ >= 0) {
            close(lockFd_);  // closing the descriptor drops the flock
            win32::RecordPlatformCall("ReleaseNamedMutex " + win32::internal::ToUtf8(name_));
        }
    }

    // Takes the user-wide lock file; false when another process holds it.
    bool ClaimAcrossProcesses() {
        std::string path = LockFilePath();
        // O_CLOEXEC keeps a started program from inheriting the descriptor, and with it the lock.
        // O_NOFOLLOW refuses a symbolic link in the file's place.
        lockFd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (lockFd_ < 0)
            return true;  // no lock file possible: behave as the only holder
        if (flock(lockFd_, LOCK_EX | LOCK_NB) == 0)
            return true;
        close(lockFd_);
        // Marks the name as not held, so the destructor neither closes a descriptor nor records a
        // release.
        lockFd_ = -1;
        return false;
    }

    bool Acquire(DWORD milliseconds) {
        std::unique_lock<std::mutex> lock(mutex_);
        std::thread::id self = std::this_thread::get_id();
        // The owner may enter again: two Acquire calls bring count_ to 2, and it takes two Release
        // calls to free the mutex.
        auto available = [&] { return count_ == 0 || owner_ == self; };
        // INFINITE must not be taken as a number of milliseconds. A wait of 0 checks once and
        // returns.
        if (milliseconds == INFINITE) {
            released_.wait(lock, available);
        } else if (!released_.wait_for(lock, std::chrono::milliseconds(milliseconds), available)) {
            return false;
        }
        owner_ = self;
        ++count_;
        return true;
    }

    bool Release() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (count_ == 0 || owner_ != std::this_thread::get_id())
            return false;
        // One waiter is enough to wake, since only one can take the mutex.
        if (--count_ == 0)
            released_.notify_one();
        return true;
    }

private:
    std::string LockFilePath() const {
        std::string leaf;
        for (wchar_t c : name_) {
            bool plain = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
                         c == L'-' || c == L'_' || c == L'.';
            // Replaces path separators too, so the file stays in the runtime folder: Local\App
            // becomes Local_App.lock.
            leaf += plain ? static_cast<char>(c) : '_';
        }
        return win32::internal::ToUtf8(win32::folders::Runtime()) + "/" + leaf + ".lock";
    }

    std::wstring name_;
    int lockFd_ = -1;
    std::mutex mutex_;
    std::condition_variable released_;
    std::thread::id owner_;
    int count_ = 0;
};

std::mutex g_namesMutex;
// Weak references, so the map does not keep a mutex alive after its last handle. An expired entry
// is replaced when the name is next created.
std::map<std::wstring, std::weak_ptr<MutexObject>> g_names;

}  // namespace

HANDLE CreateMutexW(void*, BOOL initialOwner, LPCWSTR name) {
    std::shared_ptr<MutexObject> object;
    bool existed = false;
    if (name && *name) {
        // Held from lookup to store, so two threads creating the same name cannot both make an
        // object.
        std::lock_guard<std::mutex> lock(g_namesMutex);
        object = g_names[name].lock();
        existed = object != nullptr;
        if (!object) {
            object = std::make_shared<MutexObject>(name);
            existed = !object->ClaimAcrossProcesses();
            g_names[name] = object;
        }
    } else {
        object = std::make_shared<MutexObject>(L"");
    }
    // Only a new mutex is owned at once, and Acquire cannot block on it. For an existing one the
    // caller has to wait separately.
    if (initialOwner && !existed)
        object->Acquire(INFINITE);
    HANDLE handle = win32::RegisterKernelObject(object);
    // Set last, so that nothing done before can overwrite what the caller reads to detect an
    // existing mutex.
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

BOOL ReleaseMutex(HANDLE mutex) {
    auto object = win32::LookupKernelObjectAs<MutexObject>(mutex);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!object->Release()) {
        SetLastError(288);  // ERROR_NOT_OWNER
        return FALSE;
    }
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    // Only mutex handles can be waited on. The reference keeps the object alive during the wait if
    // the handle is closed.
    auto object = win32::LookupKernelObjectAs<MutexObject>(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    return object->Acquire(milliseconds) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}
