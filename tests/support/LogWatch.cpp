/*
 * Finds text appended to a folder's files by remembering, per file name, how far it has read and
 * what it has not matched yet. WaitFor alternates between ReadNew, which does the matching, and a
 * poll on the inotify descriptor, which only signals that another look is worthwhile.
 */
#include "support/LogWatch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <fstream>

namespace testsupport {

namespace fs = std::filesystem;

// The watch is set up before the sizes are taken; files that appear later have no entry and so are
// read from offset 0.
LogWatch::LogWatch(const fs::path& folder) : folder_(folder) {
    std::error_code ignored;
    fs::create_directories(folder_, ignored);
    inotify_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (inotify_ >= 0)
        inotify_add_watch(inotify_, folder_.c_str(), IN_CREATE | IN_MODIFY | IN_MOVED_TO);
    // What is there already is old.
    for (const auto& entry : fs::directory_iterator(folder_, ignored))
        if (entry.is_regular_file(ignored))
            files_[entry.path().filename().string()].offset = entry.file_size(ignored);
}

LogWatch::~LogWatch() {
    if (inotify_ >= 0)
        close(inotify_);
}

// Reads every file's additions even after a match, and leaves text in the later files for the next
// call. Unmatched text is kept, so a line written in two halves is still found.
bool LogWatch::ReadNew(const std::string& text) {
    std::error_code ignored;
    bool found = false;
    for (const auto& entry : fs::directory_iterator(folder_, ignored)) {
        if (!entry.is_regular_file(ignored))
            continue;
        File& file = files_[entry.path().filename().string()];
        // With 500 bytes read and a size of 120 now, reading restarts at 0 and the old unmatched
        // text is dropped.
        if (entry.file_size(ignored) < file.offset)
            file = File();  // rolled over and begun anew
        std::ifstream in(entry.path(), std::ios::binary);
        in.seekg(static_cast<std::streamoff>(file.offset));
        std::string added((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        file.offset += added.size();
        file.unmatched += added;
        size_t at = found ? std::string::npos : file.unmatched.find(text);
        if (at != std::string::npos) {
            // Consumes everything up to the match, so successive waits on one file must follow the
            // order of its lines.
            file.unmatched.erase(0, at + text.size());
            found = true;
        }
    }
    return found;
}

bool LogWatch::WaitFor(const std::string& text, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (true) {
        // Looks before waiting, so text already there is found even with a bound of zero.
        if (ReadNew(text))
            return true;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0 || inotify_ < 0)
            return false;
        pollfd watch{inotify_, POLLIN, 0};
        if (poll(&watch, 1, static_cast<int>(left.count())) > 0) {
            // Empties the queue before the next read of the files; a write after this raises a new
            // event. The descriptor is non-blocking, so the loop ends when nothing is queued.
            char events[4096];
            while (read(inotify_, events, sizeof(events)) > 0) {
            }
        }
    }
}

}  // namespace testsupport
