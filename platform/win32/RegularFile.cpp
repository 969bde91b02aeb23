/*
 * Opens a path, checks what was opened and reads it into memory up to a cap. ReadRegularFile gets
 * its descriptor from OpenRegularFile and closes it on every path; each failure is reported as a
 * FileRefusal, which DescribeRefusal turns into words.
 */
#include "win32/RegularFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace win32::files {

int OpenRegularFile(const std::string& path, bool followLinks, struct stat& info, FileRefusal& refusal) {
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (followLinks ? 0 : O_NOFOLLOW);
    int fd = open(path.c_str(), flags);
    if (fd < 0) {
        // ELOOP is what O_NOFOLLOW gives for a link, and ENXIO what opening a socket gives.
        refusal = errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG ? FileRefusal::Missing
                  : errno == ELOOP || errno == ENXIO                           ? FileRefusal::NotRegular
                                                                               : FileRefusal::Unreadable;
        return -1;
    }
    // Asks the descriptor, not the path, so the file checked is the file read even if the path is
    // replaced meanwhile.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        refusal = S_ISREG(info.st_mode) ? FileRefusal::Unreadable : FileRefusal::NotRegular;
        close(fd);
        return -1;
    }
    refusal = FileRefusal::None;
    return fd;
}

RegularFileText ReadRegularFile(const std::string& path, size_t maxBytes) {
    RegularFileText text;
    struct stat info {};
    int fd = OpenRegularFile(path, true, info, text.refusal);
    if (fd < 0)
        return text;
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        close(fd);
        text.refusal = FileRefusal::TooLarge;
        return text;
    }
    // One byte beyond the cap tells a file that grew past it from one that fills it.
    text.bytes.resize(std::min(maxBytes, static_cast<size_t>(info.st_size)) + 1);
    size_t filled = 0;
    while (true) {
        // Reached when the file holds more than its status claimed. The buffer doubles up to one
        // byte past the cap: with a cap of 100 and a stated size of 10 it goes 11, 22, 44, 88,
        // 101.
        if (filled == text.bytes.size()) {
            if (filled > maxBytes)
                break;
            text.bytes.resize(std::min(maxBytes + 1, text.bytes.size() * 2));
        }
        ssize_t got = read(fd, text.bytes.data() + filled, text.bytes.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            text.refusal = FileRefusal::Unreadable;
            break;
        }
        if (got == 0)
            break;
        filled += static_cast<size_t>(got);
    }
    close(fd);
    if (text.refusal == FileRefusal::None && filled > maxBytes)
        text.refusal = FileRefusal::TooLarge;
    // A refused file leaves no partial text behind.
    text.bytes.resize(text.refusal == FileRefusal::None ? filled : 0);
    return text;
}

std::string DescribeRefusal(FileRefusal refusal, size_t maxBytes) {
    switch (refusal) {
        case FileRefusal::None:
            return "was read";
        case FileRefusal::Missing:
            return "does not exist";
        case FileRefusal::NotRegular:
            return "is not a regular file";
        case FileRefusal::TooLarge:
            return "is larger than " + std::to_string(maxBytes) + " bytes";
        case FileRefusal::Unreadable:
            break;
    }
    return "cannot be read";
}

}  // namespace win32::files
