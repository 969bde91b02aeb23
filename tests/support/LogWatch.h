#pragma once
// Waits for a line that another process writes into the log files of a folder (the program's
// log folder): the folder is watched with inotify, so a wait ends as soon as the line is
// written, not at the next poll. Only what is written after the watch began counts. One
// thread per object.

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

namespace testsupport {

class LogWatch {
public:
    // Creates the folder when it is missing.
    explicit LogWatch(const std::filesystem::path& folder);
    ~LogWatch();
    LogWatch(const LogWatch&) = delete;
    LogWatch& operator=(const LogWatch&) = delete;

    // True as soon as text holding `text` has been written into a file of the folder (after
    // what an earlier call matched); false when `bound` passes first.
    bool WaitFor(const std::string& text, std::chrono::milliseconds bound = std::chrono::seconds(10));

private:
    struct File {
        std::uintmax_t offset = 0;  // read up to here
        std::string unmatched;      // what was read and not yet matched
    };

    bool ReadNew(const std::string& text);

    std::filesystem::path folder_;
    int inotify_ = -1;
    std::map<std::string, File> files_;
};

}  // namespace testsupport
