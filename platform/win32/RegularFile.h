#pragma once
// Reading a file the program takes as input (settings, INI and language files, archives,
// stored JSON) without trusting what stands at its path: it is opened without blocking (a
// FIFO answers at once instead of waiting for a writer), it must be a regular file (not a
// device such as /dev/zero, a FIFO or a folder), and it is read only up to a cap, so that a
// huge or endless file costs no more than the cap. Paths are UTF-8. Stateless; thread-safe.

#include <sys/stat.h>

#include <cstddef>
#include <string>

namespace win32::files {

enum class FileRefusal {
    None,        // opened (and read)
    Missing,     // nothing at the path, or a folder on the way is missing
    NotRegular,  // a FIFO, a device, a socket, a folder, or a link where links are refused
    TooLarge,    // more bytes than the cap
    Unreadable,  // no permission, or a read error
};

// Opens `path` for reading without blocking, close-on-exec, refusing a final symbolic link
// unless `followLinks`. A descriptor (the caller closes it) when the file is a regular one,
// its status in `info`; -1 and the cause in `refusal` otherwise.
int OpenRegularFile(const std::string& path, bool followLinks, struct stat& info, FileRefusal& refusal);

struct RegularFileText {
    FileRefusal refusal = FileRefusal::None;
    std::string bytes;  // the whole file when nothing was refused

    explicit operator bool() const { return refusal == FileRefusal::None; }
};

// The whole of the regular file at `path` (a link is followed to it) when it holds at most
// `maxBytes` bytes. A file that claims more is refused before anything is read; one that
// grows past the cap while it is read is refused after `maxBytes` + 1 bytes.
RegularFileText ReadRegularFile(const std::string& path, size_t maxBytes);

// Why the file was refused, for a log line that names it first: "is not a regular file",
// "is larger than 1048576 bytes", ...
std::string DescribeRefusal(FileRefusal refusal, size_t maxBytes);

}  // namespace win32::files
