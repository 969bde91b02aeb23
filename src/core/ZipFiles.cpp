#include "core/ZipFiles.h"

#include <sys/stat.h>
#include <ext/stdio_filebuf.h>

#include <Poco/DateTime.h>
#include <Poco/Path.h>
#include <Poco/Timestamp.h>
#include <Poco/Zip/Compress.h>

#include <cstdio>
#include <cwctype>
#include <fstream>
#include <istream>
#include <set>

#include "core/Log.h"
#include "core/Text.h"
#include "win32/RegularFile.h"

namespace {

std::wstring Folded(const std::wstring& name) {
    std::wstring folded = name;
    for (wchar_t& c : folded)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return folded;
}

// The name a file takes in the archive: its last path component, made unique (without
// regard to case, as the archive is often opened on Windows).
std::wstring EntryName(const std::wstring& path, std::set<std::wstring>& taken) {
    std::wstring name = path.substr(path.find_last_of(L"/\\") + 1);
    size_t dot = name.rfind(L'.');
    std::wstring stem = dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot);
    std::wstring extension = stem.size() == name.size() ? L"" : name.substr(dot);
    std::wstring candidate = name;
    for (int copy = 2; !taken.insert(Folded(candidate)).second; ++copy)
        candidate = stem + L" (" + std::to_wstring(copy) + L")" + extension;
    return candidate;
}

}  // namespace

bool ZipFiles(const std::wstring& archivePath, const std::vector<LogFileEntry>& files,
              std::vector<LogFileEntry>* archived) {
    if (archived)
        archived->clear();
    std::vector<LogFileEntry> written;
    std::string archive;
    bool complete = false;
    try {
        archive = WideToUtf8(archivePath);
        std::ofstream out(archive, std::ios::binary | std::ios::trunc);
        if (!out) {
            LOGE << "ZipFiles cannot create " << archivePath;
            return false;
        }
        Poco::Zip::Compress zip(out, true, false);
        std::set<std::wstring> taken;
        for (const LogFileEntry& entry : files) {
            std::wstring wide = Utf8ToWide(entry.FilePath);
            // Only a regular file is read, and through the descriptor that was checked: opening
            // a FIFO would wait for a writer, a link could lead out of the folders the logs were
            // collected from, and a file swapped in after a check by path would still be read.
            struct stat info {};
            win32::files::FileRefusal refusal = win32::files::FileRefusal::None;
            int fd = win32::files::OpenRegularFile(entry.FilePath, false, info, refusal);
            if (fd < 0) {
                LOGW << "ZipFiles leaves out " << wide << ": it "
                     << win32::files::DescribeRefusal(refusal, 0);
                continue;
            }
            __gnu_cxx::stdio_filebuf<char> file(fd, std::ios::in | std::ios::binary);  // closes fd
            std::istream in(&file);
            Poco::DateTime modified(Poco::Timestamp::fromEpochTime(info.st_mtime));
            zip.addFile(in, modified, Poco::Path(WideToUtf8(EntryName(wide, taken)), Poco::Path::PATH_UNIX),
                        Poco::Zip::ZipCommon::CM_DEFLATE, Poco::Zip::ZipCommon::CL_MAXIMUM);
            if (in.bad())
                throw std::runtime_error("read error in " + entry.FilePath);
            written.push_back(entry);
        }
        zip.close();
        out.close();
        complete = !out.fail() && !written.empty();
        if (written.empty()) {
            LOGW << "ZipFiles has no file for " << archivePath;
        }
    } catch (const std::exception& error) {
        LOGE << "ZipFiles failed for " << archivePath << ": " << error.what();
    }
    if (!complete) {
        if (!archive.empty())
            std::remove(archive.c_str());
        return false;
    }
    if (archived)
        *archived = std::move(written);
    return true;
}
