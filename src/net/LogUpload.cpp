/*
 * Packs log files into a zip archive and posts it to the log service as a multipart form. There
 * are two ways in. SendLogFile, put on a background thread by StartSendLogFile, handles both log
 * folders in turn and deletes the logs once the service accepted them. UploadingLogFilesToServer
 * takes the client folder alone, adds the caller's mobile and guid, and leaves the logs where they
 * are. Both collect with CollectEntries, place the archive beside the first file and meet in
 * PostArchive, which answers true or false and takes the wording of its log lines from a
 * PostTexts.
 */
#include "net/LogUpload.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <Poco/Exception.h>
#include <Poco/Net/FilePartSource.h>
#include <Poco/Net/HTMLForm.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/SSLException.h>
#include <Poco/StreamCopier.h>
#include <Poco/URI.h>
#include <dirent.h>
#include <json/reader.h>
#include <json/value.h>

#include <cctype>
#include <exception>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <utility>

#include "core/BackgroundThreads.h"
#include "core/Endpoints.h"
#include "core/Log.h"
#include "core/LogFiles.h"
#include "core/Md5.h"
#include "core/Paths.h"
#include "core/SystemHelpers.h"
#include "core/Text.h"
#include "core/ZipFiles.h"
#include "db/dbhelper.h"
#include "net/BusinessLogic.h"
#include "net/ProxyAndDeviceInfo.h"
#include "net/RequestLines.h"
#include "net/TlsClientContext.h"
#include "win32/Files.h"

namespace logupload {

namespace {

constexpr wchar_t kClientLogFolder[] = L"OrsenTest/logs/";
constexpr wchar_t kEngineLogFolder[] = L"hlvSDK/logs/";

// The log lines of one kind of post; the two posts word them differently.
struct PostTexts {
    const char* message;       // + the reply's "Message", when its Code is not 0
    const char* notJson;       // a 200 reply that is no JSON
    const char* status;        // + the status of another reply
    const char* networkError;  // + the library's text
    const char* otherError;    // + the library's text
    const char* failed;        // anything else
    const char* success;       // nullptr: nothing logged
};

constexpr PostTexts kStartupTexts{"UploadLog message ",
                                  "UploadLog json reader error",
                                  "UploadLog failed status_code=",
                                  "UploadLog failed httpError=",
                                  "UploadLog failed error=",
                                  "UploadLog failed",
                                  nullptr};
constexpr PostTexts kOnDemandTexts{"failed message ",   "json reader error", "failed status_code=",
                                   "failed httpError=", "failed error=",     "failed",
                                   "success."};

using FormFields = std::vector<std::pair<std::string, std::string>>;

// The leading decimal digits of a port text; 0 without any.
Poco::UInt16 PortNumber(const std::wstring& text) {
    unsigned long port = 0;
    for (wchar_t c : text) {
        // The bound is tested before another digit is taken in, so the number reaches at most
        // 655359 and cannot overflow. "70000" leaves the loop as 70000 and becomes 0 below;
        // "8080/x" stops at the slash and gives 8080.
        if (c < L'0' || c > L'9' || port > 65535)
            break;
        port = port * 10 + static_cast<unsigned long>(c - L'0');
    }
    return port > 65535 ? 0 : static_cast<Poco::UInt16>(port);
}

// One multipart post of an archive; true only for 200 with a JSON reply whose Code is 0.
bool PostArchive(const std::wstring& url, const std::wstring& archivePath, const std::string& archiveName,
                 const FormFields& fields, const PostTexts& texts) {
    try {
        Poco::Net::Context::Ptr tls = net::ClientTlsContext();
        if (!tls)
            throw Poco::Net::SSLException("no TLS client context");
        Poco::URI uri(WideToUtf8(url));
        Poco::Net::HTTPSClientSession session(uri.getHost(), uri.getPort(), tls);
        ProxySettings proxy = GetProxySettings();
        if (proxy.enabled) {
            session.setProxy(WideToAnsi(proxy.host), PortNumber(proxy.port));
            session.setProxyCredentials(WideToAnsi(proxy.userName), WideToAnsi(proxy.password));
        }
        Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_POST, uri.getPathAndQuery(),
                                       Poco::Net::HTTPMessage::HTTP_1_1);
        request.set("User-Agent", GetUserAgent());
        request.setChunkedTransferEncoding(true);
        Poco::Net::HTMLForm form(Poco::Net::HTMLForm::ENCODING_MULTIPART);
        for (const auto& [name, value] : fields)
            form.add(name, value);
        // The form takes ownership of the part source and deletes it. A file that cannot be opened
        // makes the source's constructor throw, which ends in the otherError line.
        form.addPart("file", new Poco::Net::FilePartSource(WideToUtf8(archivePath), archiveName,
                                                           "application/octet-stream"));
        // Puts the Content-Type with the part boundary into the headers, so it has to come before
        // sendRequest, which sends them; write then separates the parts with the same boundary.
        form.prepareSubmit(request);
        net::CheckRequestLines(WideToUtf8(url), request);
        form.write(session.sendRequest(request));

        Poco::Net::HTTPResponse response;
        std::istream& in = session.receiveResponse(response);
        std::string body;
        Poco::StreamCopier::copyToString(in, body);
        if (response.getStatus() != Poco::Net::HTTPResponse::HTTP_OK) {
            LOGI << texts.status << static_cast<int>(response.getStatus());
            return false;
        }
        Json::Value reply;
        Json::CharReaderBuilder builder;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        // The isObject test matters as much as the parse: looking up a member by name in an array
        // or a number throws in JsonCpp, and the reply would be logged with the `failed` text
        // instead of `notJson`.
        if (!reader->parse(body.data(), body.data() + body.size(), &reply, nullptr) || !reply.isObject()) {
            LOGE << texts.notJson;
            return false;
        }
        const Json::Value& code = reply["Code"];
        // A missing Code reads as null, which is not integral, so it counts as a refusal, and so
        // does the text "0". Testing the type first also keeps asLargestInt from throwing on a
        // string.
        if (code.isIntegral() && code.asLargestInt() == 0) {
            if (texts.success) {
                LOGI << texts.success;
            }
            return true;
        }
        const Json::Value& message = reply["Message"];
        LOGI << texts.message << (message.isString() ? message.asString() : JsonToString(message));
    } catch (const Poco::Net::NetException& error) {
        // NetException derives from Poco::Exception, so its handler has to stand first; otherwise
        // the networkError text would never be used.
        LOGE << texts.networkError << error.displayText();
    } catch (const Poco::Exception& error) {
        LOGE << texts.otherError << error.displayText();
    } catch (...) {
        LOGE << texts.failed;
    }
    return false;
}

// The archive's place: the folder of the first file.
std::wstring ArchiveBeside(const LogFileEntry& first, const wchar_t* name) {
    // "logs/a.log" gives "logs/" followed by the name; a path without a separator gives the bare
    // name, relative to the current folder.
    std::wstring path = Utf8ToWide(first.FilePath);
    size_t slash = path.find_last_of(L"/\\");
    return (slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1)) + name;
}

// The files this process has open now, by their real paths.
std::set<std::string> FilesOpenHere() {
    std::set<std::string> open;
    DIR* descriptors = opendir("/proc/self/fd");
    if (!descriptors)
        return open;
    // An entry is a link named after a descriptor number, and its target is the path of the open
    // file. "." and ".." are no links, so readlink fails on them and they are skipped. A socket
    // yields a text such as "socket:[5]", which matches no log path.
    while (dirent* entry = readdir(descriptors)) {
        char target[PATH_MAX];
        std::string link = std::string("/proc/self/fd/") + entry->d_name;
        // readlink writes no terminating zero, so the string is built from the returned length.
        ssize_t length = readlink(link.c_str(), target, sizeof(target) - 1);
        if (length > 0)
            open.insert(std::string(target, static_cast<size_t>(length)));
    }
    closedir(descriptors);
    return open;
}

// The links under /proc/self/fd hold resolved paths, so a log reached through a symbolic link
// matches only once it is resolved as well. A path that cannot be resolved is compared as it
// stands.
std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// Deletes the uploaded files, except this run's log and whatever this process still has open.
void DeleteUploaded(const std::vector<LogFileEntry>& archived) {
    const std::string ownLog = GetLogFilePath();
    const std::set<std::string> open = FilesOpenHere();
    for (const LogFileEntry& entry : archived) {
        std::wstring path = Utf8ToWide(entry.FilePath);
        if (entry.FilePath == ownLog || open.count(RealPath(entry.FilePath)))
            continue;
        if (!DeleteFileW(path.c_str())) {
            LOGW << "UploadLog could not delete " << path;
        }
    }
}

// The recent files of one of the log folders (below the roaming folder), this run's log left out.
std::vector<LogFileEntry> CollectEntries(const wchar_t* folder) {
    std::vector<std::wstring> files;
    CollectRecentLogs(GetAppDataSubdir(folder), files);
    const std::string ownLog = GetLogFilePath();
    std::vector<LogFileEntry> entries;
    for (const std::wstring& file : files)
        if (std::string path = Utf8Path(file); !path.empty() && path != ownLog)
            entries.push_back(MakeLogFileEntry(path));
    return entries;
}

}  // namespace

void StartSendLogFile() {
    StartBackgroundThread("log upload", SendLogFile);
}

void SendLogFile() {
    try {
        LOGI << "UploadLog begin upload logfile";
        // Each folder gets an archive of its own. A refused post of the first does not keep the
        // second from being tried; an exception does, since one try covers both.
        ZipAndSendLogs(CollectEntries(kClientLogFolder));
        ZipAndSendLogs(CollectEntries(kEngineLogFolder));
    } catch (const std::exception& error) {
        LOGE << "UploadLog logfile failed " << error.what();
    } catch (...) {
        LOGE << "UploadLog logfile failed";
    }
}

void ZipAndSendLogs(std::vector<LogFileEntry> files) {
    if (files.empty())
        return;
    const std::wstring archive = ArchiveBeside(files.front(), L"log.zip");
    std::vector<LogFileEntry> archived;
    // ZipFiles gets `archived` to fill, and the deletion goes by that list rather than by `files`:
    // a log that is not on it stays on disk. Nothing is deleted before Send returned true, or logs
    // the service never got would be lost.
    if (!ZipFiles(archive, files, &archived)) {
        LOGI << "UploadLog no archive could be written: nothing sent";
        return;
    }
    if (!Send(archive))
        return;  // the files wait for the next start; the archive is replaced then
    DeleteUploaded(archived);
    DeleteFileW(archive.c_str());
}

bool Send(const std::wstring& archivePath) {
    std::string mobile;
    dbhelper::GetInstance().GetRememberUserId(mobile);
    LOGI << "UploadLog mobile " << mobile;
    const std::wstring url = GetDefaultEndpoints().LogServiceBaseUrl + L"CollectLog/UploadFile";
    return PostArchive(url, archivePath, "log.zip", {{"mobile", mobile}, {"platform", "window"}},
                       kStartupTexts);
}

LogFileEntry MakeLogFileEntry(const std::string& path) {
    LogFileEntry entry;
    // "logs/a.log" splits into Dir "logs/" and FileName "a.log"; without a separator Dir is empty.
    // Dir keeps its slash, so FilePath is again the path that came in.
    size_t slash = path.find_last_of("/\\");
    entry.Dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    entry.FileName = slash == std::string::npos ? path : path.substr(slash + 1);
    entry.FilePath = entry.Dir + entry.FileName;
    // The id comes from the path, not from the contents: equal file names in two folders get
    // different ids, and a log keeps its id while it grows.
    entry.Id = Md5String(path);
    return entry;
}

}  // namespace logupload

// The on-demand upload: one at a time, so that two never write "file.zip" at once; a second
// request waits for the first.
void CBusinessLogic::UploadingLogFilesToServer(const std::string& mobile, const std::string& guid) {
    // `mobile` and `guid` are copied into the closure, because the caller's references may end
    // before the thread uses them. `this` is captured as a bare pointer, so the object has to
    // exist until the upload is over.
    StartBackgroundThread("on-demand log upload", [this, mobile, guid] {
        static auto* oneAtATime = new std::mutex;  // never destroyed: an upload may outlast the exit
        std::lock_guard<std::mutex> lock(*oneAtATime);
        try {
            LOGI << "UploadLog begin upload logfile";
            std::vector<LogFileEntry> entries = logupload::CollectEntries(logupload::kClientLogFolder);
            // An empty list has to end here, as entries.front() below needs an element; the return
            // also releases the lock.
            if (entries.empty())
                return;
            const std::wstring archive = logupload::ArchiveBeside(entries.front(), L"file.zip");
            if (ZipFiles(archive, entries))
                SendLogFiles(archive, mobile, guid);
            // The archive goes whether the post was accepted or not; the next request packs a new
            // one from the logs, which stay.
            DeleteFileW(archive.c_str());
        } catch (const std::exception& error) {
            LOGE << "UploadLog logfile failed " << error.what();
        } catch (...) {
            LOGE << "UploadLog logfile failed";
        }
    });
}

bool CBusinessLogic::SendLogFiles(std::wstring archivePath, const std::string& mobile,
                                  const std::string& guid) {
    // ClientLogUploadUrl is used as the whole address, whereas logupload::Send appends a path to
    // its base URL.
    return logupload::PostArchive(GetDefaultEndpoints().ClientLogUploadUrl, archivePath, "file.zip",
                                  {{"mobile", mobile}, {"platform", "window"}, {"Guid", guid}},
                                  logupload::kOnDemandTexts);
}

LogFileEntry CBusinessLogic::MakeLogFileEntry(const std::string& path) {
    return logupload::MakeLogFileEntry(path);
}
