/*
 * Puts Windows-style file handles on top of POSIX descriptors. CreateFileW turns access and
 * disposition into open flags and registers a FileObject with the descriptor and whether writing
 * was asked for. WriteFile and FlushFileBuffers look that object up by handle and fail when there
 * is none. Failures leave their reason in the last error.
 */
#include "win32/FileHandle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "win32/Error.h"
#include "win32/detail/FileObject.h"
#include "win32/internal/Encoding.h"

namespace {

DWORD ErrorOfOpen(int error, DWORD disposition) {
    switch (error) {
        case ENOENT:
            // The folder is missing, or the file must exist and does not.
            return disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING ? ERROR_FILE_NOT_FOUND
                                                                                    : ERROR_PATH_NOT_FOUND;
        case ENOTDIR:
        case ENAMETOOLONG:
            return ERROR_PATH_NOT_FOUND;
        case EEXIST:
            return ERROR_FILE_EXISTS;
        // A symbolic link as the last part of the path ends up here: O_NOFOLLOW makes open fail
        // with ELOOP.
        default:
            return ERROR_ACCESS_DENIED;
    }
}

}  // namespace

HANDLE CreateFileW(LPCWSTR path, DWORD desiredAccess, DWORD, void*, DWORD creationDisposition, DWORD,
                   HANDLE) {
    std::string name = win32::internal::ToUtf8(win32::internal::Arg(path));
    int flags = O_CLOEXEC | O_NOFOLLOW;
    const bool reads = desiredAccess & GENERIC_READ;
    const bool writes = desiredAccess & GENERIC_WRITE;
    // With neither right asked for, the file is opened for reading.
    flags |= reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
    switch (creationDisposition) {
        case CREATE_NEW:
            flags |= O_CREAT | O_EXCL;
            break;
        case CREATE_ALWAYS:
            flags |= O_CREAT | O_TRUNC;
            break;
        case OPEN_ALWAYS:
            flags |= O_CREAT;
            break;
        case TRUNCATE_EXISTING:
            flags |= O_TRUNC;
            break;
        case OPEN_EXISTING:
            break;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
    }
    // An empty name is not passed to open but treated as ENOENT: OPEN_EXISTING then reports
    // ERROR_FILE_NOT_FOUND, CREATE_NEW ERROR_PATH_NOT_FOUND.
    int descriptor = name.empty() ? -1 : open(name.c_str(), flags, 0600);
    if (descriptor < 0) {
        SetLastError(ErrorOfOpen(name.empty() ? ENOENT : errno, creationDisposition));
        return INVALID_HANDLE_VALUE;
    }
    return win32::RegisterKernelObject(std::make_shared<win32::detail::FileObject>(descriptor, writes));
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, DWORD* bytesWritten, void*) {
    auto object = win32::LookupKernelObjectAs<win32::detail::FileObject>(file);
    if (bytesWritten)
        *bytesWritten = 0;
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const char* bytes = static_cast<const char*>(buffer);
    DWORD done = 0;
    // write may take fewer bytes than asked, so each round goes on from done: 10 bytes taken as 6
    // and then 4 need two rounds. A request for 0 bytes skips the loop and succeeds.
    while (done < bytesToWrite) {
        ssize_t written = write(object->Descriptor(), bytes + done, bytesToWrite - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            SetLastError(ERROR_ACCESS_DENIED);
            break;
        }
        done += static_cast<DWORD>(written);
    }
    // Set after an error too, so the caller learns how many bytes went out before it.
    if (bytesWritten)
        *bytesWritten = done;
    return done == bytesToWrite ? TRUE : FALSE;
}

BOOL FlushFileBuffers(HANDLE file) {
    auto object = win32::LookupKernelObjectAs<win32::detail::FileObject>(file);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!object->Writable()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    int result;
    do {
        // A signal can interrupt the sync before it is complete, so EINTR starts it again.
        result = fsync(object->Descriptor());
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
    }
    return TRUE;
}
