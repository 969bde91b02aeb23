/*
 * Names the log file of the current run, and walks a folder tree that it prunes and gathers from
 * in one pass. The name is kept in one string under a mutex: GetLogFilePath fills it when it is
 * empty, BeginLogFilePath replaces it. The walk reaches each entry through the descriptor of the
 * open folder around it; the wide path carried along only builds the names put in the result.
 */
#include "core/LogFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <mutex>

#include "core/Log.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "core/TimeHelpers.h"

namespace {

// One second short of 7 * 86400 = 604800, so a file aged exactly seven days is already old under
// the <= of IsRecent.
constexpr int64_t kRecentSeconds = 604799;
constexpr int kDeepestFolder = 32;

bool IsRecent(const struct stat& info) {
    // A modification time in the future gives a negative age, which counts as recent.
    return NowEpochMs() / 1000 - static_cast<int64_t>(info.st_mtime) <= kRecentSeconds;
}

bool IsCollected(const std::wstring& name) {
    return EndsWith(name, L".log") || EndsWith(name, L".xml") || EndsWith(name, L".dmp");
}

std::wstring NameOf(const char* name) {
    try {
        return Utf8ToWide(name);
    } catch (const std::exception&) {
        // Walk neither lists nor enters an entry with an empty name, but still deletes it when it
        // is an old file, because unlinkat takes the raw name.
        return L"";
    }
}

// `dir` is an open folder (owned here) whose path is `path`.
void Walk(int dir, const std::wstring& path, std::vector<std::wstring>& files, int depth) {
    DIR* listing = fdopendir(dir);
    if (!listing) {
        // fdopendir takes the descriptor over only when it succeeds; from then on closedir closes
        // it.
        close(dir);
        return;
    }
    std::wstring prefix = path.empty() || path.back() == L'/' ? path : path + L"/";
    while (dirent* entry = readdir(listing)) {
        // This also drops "." and "..", without which the walk would re-enter its own folder and
        // climb to the parent.
        if (entry->d_name[0] == '.')
            continue;
        struct stat info {};
        // For a link this describes the link itself, so it matches neither branch below.
        if (fstatat(dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        std::wstring name = NameOf(entry->d_name);
        if (S_ISDIR(info.st_mode)) {
            if (depth >= kDeepestFolder || name.empty())
                continue;
            // O_NOFOLLOW makes the open fail if the entry was replaced by a link after the
            // fstatat.
            int child =
                openat(dirfd(listing), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0)
                Walk(child, prefix + name, files, depth + 1);
        } else if (S_ISREG(info.st_mode)) {
            if (!IsRecent(info))
                unlinkat(dirfd(listing), entry->d_name, 0);
            else if (!name.empty() && IsCollected(name))
                files.push_back(prefix + name);
        }
    }
    closedir(listing);
}

}  // namespace

namespace {

// Never destroyed: the log upload asks for this run's file while the process exits.
std::mutex& g_logPathMutex = *new std::mutex;
std::string& g_logPath = *new std::string;

std::string NewLogFilePath() {
    std::wstring folder = GetAppDataSubdir(L"OrsenTest/logs");
    if (folder.empty())
        return std::string();
    std::string narrow = Utf8Path(folder);
    if (narrow.empty())
        return std::string();
    if (!PathExistsA(narrow))
        CreateDirectoryRecursiveA(narrow);
    return narrow + "/" + FormatNowCompact() + ".log";
}

}  // namespace

std::string GetLogFilePath() {
    std::lock_guard<std::mutex> lock(g_logPathMutex);
    // A failed attempt leaves the string empty, so the next call tries again.
    if (g_logPath.empty())
        g_logPath = NewLogFilePath();
    return g_logPath;
}

std::string BeginLogFilePath() {
    std::lock_guard<std::mutex> lock(g_logPathMutex);
    g_logPath = NewLogFilePath();
    return g_logPath;
}

void CollectRecentLogs(const std::wstring& folder, std::vector<std::wstring>& files) {
    std::string path;
    try {
        path = WideToUtf8(folder);
    } catch (const std::exception&) {
        return;
    }
    int dir = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        LOGW << "CollectRecentLogs: no folder " << folder;
        return;
    }
    Walk(dir, folder, files, 0);
}

bool IsFileRecent(const std::wstring& path) {
    struct stat info {};
    try {
        if (stat(WideToUtf8(path).c_str(), &info) != 0)
            return true;
    } catch (const std::exception&) {
        return true;
    }
    return IsRecent(info);
}
