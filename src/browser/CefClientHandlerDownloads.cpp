// CCefClientHandler: the cloud-recording download queue of the file page. Files are kept by
// URL (so the queue is served in URL order), each a row of DownloadFileInfo; the browser
// fetches at most three at a time, each into the recording folder under a safe, unique name;
// progress goes to the page as a script, list changes and completions as status events, all
// posted to the main window.
#include <sys/stat.h>
#include <unistd.h>

#include <json/value.h>

#include "browser/CefClientHandler.h"
#include "browser/DownloadFileNames.h"
#include "browser/DownloadRows.h"
#include "core/GlobalData.h"
#include "core/JsStringLiteral.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "core/Redact.h"
#include "core/Text.h"
#include "core/TimeHelpers.h"
#include "core/WindowMessages.h"
#include "db/dbhelper.h"
#include "meeting/MeetingServiceMgr.h"

namespace {

constexpr size_t kMaxDownloading = 3;
// These values are stored in each row's Status. The gap at 3 is deliberate: the page functions
// write 3 for a finished row whose file is no longer on disk.
constexpr int32_t kQueued = 0;
constexpr int32_t kDownloading = 1;
constexpr int32_t kDone = 2;
constexpr int32_t kFailed = 4;

void PostStatus(int event, int value) {
    PostToMainWindow(WM_UI_DOWNLOAD_STATUS, static_cast<WPARAM>(event), static_cast<LPARAM>(value));
}

// The script travels as a heap string whose address is the message's WPARAM. A successful post
// hands ownership to the receiver. A failed one leaves it here, so it is deleted at once.
void PostPageScript(std::wstring script) {
    auto* payload = new std::wstring(std::move(script));
    if (!PostToMainWindow(WM_UI_RUN_PAGE_JS, reinterpret_cast<WPARAM>(payload), 0))
        delete payload;
}

// RefreshDownloadFileStatus("{\"downloadValue\":50,\"completed\":1024,\"FileId\":\"f1\"}"): the
// JSON text (the id quoted as JSON) inside a double-quoted script string.
std::wstring ProgressScript(int64_t percent, int64_t received, const std::string& fileId) {
    const std::string json = "{\"downloadValue\":" + std::to_string(percent) +
                             ",\"completed\":" + std::to_string(received) +
                             ",\"FileId\":" + JsonToString(Json::Value(fileId)) + "}";
    return L"RefreshDownloadFileStatus(\"" + EscapeJsString(Utf8ToWide(json)) + L"\")";
}

std::wstring RecordingFolder() {
    CMeetingServiceMgr* meeting = gdata::GlobalData::getInstance().getMeetingServiceMgr();
    return meeting ? meeting->GetRecordingFolder() : std::wstring();
}

// The text from the last "/" to the end, the "/" included.
std::wstring LastSegment(const std::wstring& url) {
    const size_t slash = url.rfind(L'/');
    return slash == std::wstring::npos ? url : url.substr(slash);
}

bool IsRegularFile(const std::string& path) {
    // lstat does not follow a symbolic link, so a link is reported as not regular and the callers,
    // which unlink on a true answer, leave it alone.
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

// Finds the queue entry a browser download belongs to, trying the original URL, then the current
// one, as exact keys. On success `url` receives the map key, which may differ from both. The
// pointer leads into downloadUrl2Info, so the caller must hold m_lock and must not use it after
// erasing that entry.
DownloadRecord* CCefClientHandler::MatchDownload(CefRefPtr<CefDownloadItem> item, std::wstring& url) {
    for (const std::wstring& candidate : {item->GetOriginalUrl().ToWString(), item->GetURL().ToWString()}) {
        auto exact = candidate.empty() ? downloadUrl2Info.end() : downloadUrl2Info.find(candidate);
        if (exact != downloadUrl2Info.end()) {
            url = exact->first;
            return &exact->second;
        }
    }
    const std::wstring segment = LastSegment(item->GetURL().ToWString());
    DownloadRecord* found = nullptr;
    int matches = 0;
    for (auto& [key, entry] : downloadUrl2Info) {
        if (key.empty() || LastSegment(key) != segment)
            continue;
        if (++matches == 1) {
            url = key;
            found = &entry;
        }
    }
    if (matches > 1) {
        LOGW << "download " << hlog::RedactUrl(item->GetURL().ToWString()) << " could be any of " << matches
             << " files; taken for none";
        return nullptr;
    }
    return found;
}

std::string CCefClientHandler::LocalPathFor(const DownloadRecord& entry, const std::string& folder,
                                            const CefString& suggestedName) {
    // The record's own name comes first, then the browser's suggestion, then a fixed word, so the
    // leaf passed to UniqueLocalPath is never empty.
    std::wstring leaf = SafeLeafName(Utf8ToWide(entry.FileName));
    if (leaf.empty())
        leaf = SafeLeafName(suggestedName.ToWString());
    if (leaf.empty())
        leaf = L"download";
    // A path given to a running download may not show on disk yet, so the paths of the entries in
    // status 1 are reserved as well. Otherwise two recordings of the same name that start close
    // together could be given one path.
    return UniqueLocalPath(folder, leaf, [this](const std::string& path) {
        for (const auto& queued : downloadUrl2Info)
            if (queued.second.Status == kDownloading && queued.second.FileLocalPath == path)
                return true;
        return false;
    });
}

void CCefClientHandler::FailDownload(const std::wstring& url, DownloadRecord& entry) {
    LOGI << "download failed : " << entry.FileID;
    // The status has to change before the queue moves on, since the scan restarts whatever is
    // still queued and would pick this entry again. The entry stays in the map, so the reference
    // remains valid throughout.
    entry.Status = kFailed;
    dbhelper::GetInstance().updateDownloadStatus(entry.FileID, kFailed);
    updateDownloadingAndContinue(url);
    PostStatus(0, 0);
}

// Stops nothing by itself: it marks the browser's download id, and OnDownloadUpdated cancels the
// transfer when that id next reports. An entry that is merely queued needs no mark.
void CCefClientHandler::CancelDownloadOf(const DownloadRecord& entry) {
    if (entry.Status == kDownloading && entry.DownloadId > 0)
        downloadId2Cancel[static_cast<int>(entry.DownloadId)] = true;
}

// Queues the page's records for the signed-in user, replacing any earlier row and queue entry of
// the same file id. The whole list is entered before the queue is moved on, so new starts follow
// URL order and not the order of the list.
void CCefClientHandler::download(const std::vector<DownloadRecord>& records) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_networkError) {
        LOGI << "network is error, can't download";
        return;
    }
    const std::string userId = DownloadUserId();
    if (userId.empty()) {
        LOGE << "nobody is signed in: no download queued";
        return;
    }
    dbhelper& db = dbhelper::GetInstance();
    std::map<std::string, DownloadRecord> rows = DownloadRowsOf(userId);
    for (DownloadRecord record : records) {
        const std::wstring url = Utf8ToWide(record.FilePath);
        DownloadRecord stored;
        // The lookup by id is not limited to a user, while `rows` holds the current user's rows.
        // An id found here but absent there is therefore someone else's, and the record is skipped
        // before that row can be deleted.
        if (db.getDownLoadFileById(stored, record.FileID)) {
            auto own = rows.find(record.FileID);
            if (own == rows.end()) {
                LOGE << "download file " << record.FileID << " has a row of another user: not queued";
                continue;
            }
            // Queued again: the earlier download stops at its next update, and its finished
            // file (if any) goes when the new one begins.
            auto known = downloadFileId2Url.find(record.FileID);
            auto entry = known == downloadFileId2Url.end() ? downloadUrl2Info.end()
                                                           : downloadUrl2Info.find(known->second);
            if (entry != downloadUrl2Info.end()) {
                const bool started = entry->second.Status == kDownloading;
                CancelDownloadOf(entry->second);
                // A running download gives up its place, as does one whose URL has changed. If the
                // browser was asked for this same URL but has not begun, the place is kept: its
                // coming OnBeforeDownload will find the new record under the unchanged key, and
                // freeing the place would request the URL twice.
                if (started || entry->first != url)
                    downloadingUrls.erase(entry->first);
                if (entry->first != url)
                    downloadUrl2Info.erase(entry);
            }
            // The path must be remembered before the row is deleted below, because the row is
            // where it is stored. RemoveEarlierDownload uses it once the new download begins.
            if (own->second.Status == kDone)
                m_earlierDownloads[record.FileID] = own->second.FileLocalPath;
            else
                m_earlierDownloads.erase(record.FileID);
            db.deleteDownLoadFile(record.FileID);
        }
        record.Status = kQueued;
        record.DownloadId = 0;
        record.FileLocalPath.clear();
        if (db.saveDownLoadFile(record, userId)) {
            rows[record.FileID] = record;  // the user's own, should the list name it again
        } else {
            LOGE << "download file " << record.FileID << " could not be saved";
        }
        LOGI << "download cloud record file url:" << hlog::RedactUrl(url);
        downloadUrl2Info[url] = record;
        downloadFileId2Url[record.FileID] = url;
    }
    updateDownloadingAndContinue(std::wstring());
    PostStatus(0, 0);
}

// Frees the place held by `url`, then fills free places from the queue; an empty `url` frees none.
// With three places taken, the end of one leaves two, so the first eligible URL is started and the
// loop stops at three again. Callers already hold m_lock, which works because the mutex is
// recursive.
void CCefClientHandler::updateDownloadingAndContinue(const std::wstring& url) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    downloadingUrls.erase(url);
    for (const auto& [queuedUrl, entry] : downloadUrl2Info) {
        if (downloadingUrls.size() >= kMaxDownloading || !m_browser)
            break;
        // An entry stays in status 0 between StartDownload and OnBeforeDownload, so status alone
        // can't show that it was requested. Membership in downloadingUrls prevents a second
        // request in that interval.
        if (entry.Status != kQueued || queuedUrl.empty() || downloadingUrls.count(queuedUrl))
            continue;
        m_browser->GetHost()->StartDownload(CefString(queuedUrl));
        LOGI << "start download : " << hlog::RedactUrl(queuedUrl);
        downloadingUrls.insert(queuedUrl);
    }
}

void CCefClientHandler::OnBeforeDownload(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem> download_item,
                                         const CefString& suggested_name,
                                         CefRefPtr<CefBeforeDownloadCallback> callback) {
    const std::wstring folder = RecordingFolder();
    if (folder.empty()) {
        LOGE << "local recording path is null";
    }
    LOGI << "before download : " << hlog::RedactUrl(download_item->GetURL().ToWString());
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    std::wstring url;
    DownloadRecord* entry = MatchDownload(download_item, url);
    if (!entry) {
        // A file cancelled after its start was requested has no entry any more. Erasing the
        // original URL gives back any place it still holds and lets the next file start.
        updateDownloadingAndContinue(download_item->GetOriginalUrl().ToWString());
        LOGE << "local download info is empty";
        return;  // not continued: nothing the queue did not ask for is written
    }
    // The entry can leave status 0 while the browser is still preparing the download, for instance
    // when networkError marks it failed.
    if (entry->Status != kQueued) {
        LOGI << "download file " << entry->FileID << " is no longer queued (" << entry->Status
             << "): not continued";
        return;
    }
    // From here on the entry belongs to this browser download: OnDownloadUpdated turns away
    // updates that carry a different id, and CancelDownloadOf has an id to mark.
    entry->DownloadId = download_item->GetId();
    if (folder.empty()) {
        FailDownload(url, *entry);
        return;
    }
    const std::string folderPath = Utf8Path(folder);
    CreateDirectoryRecursiveA(folderPath);
    // This comes before the name is chosen, so that a repeated download can take "rec.mp4" again
    // instead of becoming "rec (1).mp4".
    RemoveEarlierDownload(entry->FileID);
    const std::string path = LocalPathFor(*entry, folderPath, suggested_name);
    if (path.empty()) {
        LOGE << "no free local name for download file " << entry->FileID;
        FailDownload(url, *entry);
        return;
    }
    entry->FileLocalPath = path;
    // The false means no save dialog: the file goes straight to the chosen path.
    callback->Continue(CefString(path), false);
    dbhelper& db = dbhelper::GetInstance();
    db.updateLocalPath(entry->FileID, path);
    entry->Status = kDownloading;
    db.updateDownloadStatus(entry->FileID, kDownloading);
    PostStatus(0, 0);
}

void CCefClientHandler::RemoveEarlierDownload(const std::string& fileId) {
    auto earlier = m_earlierDownloads.find(fileId);
    if (earlier == m_earlierDownloads.end())
        return;
    const std::string path = earlier->second;
    // Forgotten before the checks, so removal is tried once per queued repeat whatever the
    // outcome. The path is copied first because the erase destroys the stored string.
    m_earlierDownloads.erase(earlier);
    if (path.empty() || path.front() != '/' || !IsRegularFile(path))
        return;
    // Only while no other file of the user has since taken that name.
    for (const auto& [otherId, row] : DownloadRowsOf(DownloadUserId()))
        if (otherId != fileId && row.FileLocalPath == path &&
            (row.Status == kDone || row.Status == kDownloading))
            return;
    if (::unlink(path.c_str()) == 0) {
        LOGI << "earlier download of " << fileId << " removed";
    }
}

// Sorts each update before believing it: ids already cancelled, downloads without an entry, ids
// marked for cancelling, and second downloads of the same file are dealt with first. Only what
// remains may fail the entry, report progress or complete it.
void CCefClientHandler::OnDownloadUpdated(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem> download_item,
                                          CefRefPtr<CefDownloadItemCallback> callback) {
    const uint32_t id = download_item->GetId();
    const bool failed = download_item->IsCanceled() || download_item->IsInterrupted();
    const bool ended = failed || download_item->IsComplete();
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // A download the queue gave up that completed before its cancel took: its row says it is
    // not there, so neither is its file.
    auto dropIfComplete = [&] {
        const std::string path = download_item->GetFullPath().ToString();
        if (download_item->IsComplete() && IsRegularFile(path) && ::unlink(path.c_str()) == 0) {
            LOGI << "a download given up completed; its file is removed";
        }
    };
    if (m_cancelledDownloads.count(id)) {
        if (ended) {
            m_cancelledDownloads.erase(id);  // its place went when it was cancelled
            dropIfComplete();
        }
        return;
    }
    // The id is remembered because updates can still arrive after Cancel, and they must not touch
    // the queue. It is forgotten at the update that reports the end, which is why callers do not
    // cancel a download that has already ended.
    auto cancel = [&] {
        callback->Cancel();
        m_cancelledDownloads.insert(id);
    };
    std::wstring url;
    DownloadRecord* entry = MatchDownload(download_item, url);
    if (!entry) {
        if (!ended) {
            LOGI << "current status is cancled, cancle download";
            cancel();
        }
        dropIfComplete();
        downloadId2Cancel.erase(static_cast<int>(id));
        updateDownloadingAndContinue(download_item->GetOriginalUrl().ToWString());
        return;
    }
    // The mark is tested even though an entry matched: a file queued again under the same URL
    // matches its old download too, and that one must not report progress for the new record. No
    // place is freed here, as the code that set the mark has done so already.
    if (downloadId2Cancel.erase(static_cast<int>(id)) > 0) {
        LOGI << "current status is failed, cancle download";
        if (!ended)
            cancel();
        dropIfComplete();
        return;
    }
    // An id of 0 is accepted, since the browser may send updates before OnBeforeDownload has
    // stored one.
    if (entry->DownloadId != 0 && entry->DownloadId != id) {
        LOGI << "another download of file " << entry->FileID << " is not taken";
        if (!ended)
            cancel();
        return;
    }
    if (failed) {
        LOGI << "download of " << entry->FileID
             << (download_item->IsCanceled() ? " cancelled" : " interrupted") << ", reason "
             << download_item->GetInterruptReason();
        FailDownload(url, *entry);
        return;
    }
    entry->DownloadId = id;
    const int64_t received = download_item->GetReceivedBytes();
    const int64_t total = download_item->GetTotalBytes();
    // Multiplying first keeps the integer division useful: 512 of 2048 bytes is 51200 / 2048 = 25.
    // An unknown total counts as 0 percent, which also avoids dividing by zero.
    const int64_t percent = total > 0 ? received * 100 / total : 0;
    entry->DownloadSize = received;
    dbhelper& db = dbhelper::GetInstance();
    db.updateReceiveSize(entry->FileID, received);
    PostPageScript(ProgressScript(percent, received, entry->FileID));
    if (download_item->IsComplete()) {
        // Copied because erasing the entry below destroys its FileID. The URL is already the
        // caller's own copy.
        const std::string fileId = entry->FileID;
        db.updateDownloadStatus(fileId, kDone);
        db.updateDownloadTime(fileId, static_cast<int32_t>(NowEpochMs() / 1000));
        LOGI << "download complete : " << hlog::RedactUrl(url);
        downloadFileId2Url.erase(fileId);
        downloadUrl2Info.erase(url);
        updateDownloadingAndContinue(url);
        PostStatus(3, 1);
    }
}

// Empty text cancels everything, otherwise one file id. Running downloads are marked before their
// entries go, since the browser's id is kept in the entry.
void CCefClientHandler::cancleDownload(const std::wstring& fileId) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    dbhelper& db = dbhelper::GetInstance();
    const std::string userId = DownloadUserId();
    if (fileId.empty()) {
        for (const auto& queued : downloadUrl2Info)
            CancelDownloadOf(queued.second);
        downloadFileId2Url.clear();
        downloadUrl2Info.clear();
        downloadingUrls.clear();
        m_earlierDownloads.clear();
        if (!userId.empty())
            db.deleteUnfinishedDownloads(userId);
        return;
    }
    const std::string id = Utf8Path(fileId);  // UTF-8, as the page's records carry it
    DownloadRecord row;
    // Refused only if a row exists and is not this user's. An id without a row still goes on, so a
    // queue entry whose row could not be saved can be cancelled too.
    if (db.getDownLoadFileById(row, id) && DownloadRowsOf(userId).count(id) == 0) {
        LOGE << "cancel of download file " << id << " refused: the row is another user's";
        return;
    }
    auto known = downloadFileId2Url.find(id);
    if (known != downloadFileId2Url.end()) {
        auto entry = downloadUrl2Info.find(known->second);
        if (entry != downloadUrl2Info.end()) {
            LOGI << "cancle download url:" << hlog::RedactUrl(entry->first);
            CancelDownloadOf(entry->second);
            // The place is freed first because entry->first lives in the map node that the next
            // line destroys.
            downloadingUrls.erase(entry->first);
            downloadUrl2Info.erase(entry);
        }
        downloadFileId2Url.erase(known);
    }
    m_earlierDownloads.erase(id);
    db.deleteDownLoadFile(id);
    updateDownloadingAndContinue(std::wstring());
}

// Going down fails the waiting entries as well as the running ones and makes download() refuse new
// lists. Coming back up merely clears the flag and returns false: failed entries stay failed until
// they are queued again.
bool CCefClientHandler::networkError(bool down) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_networkError = down;
    if (!down)
        return false;
    dbhelper& db = dbhelper::GetInstance();
    for (auto& [url, entry] : downloadUrl2Info) {
        LOGI << "downloadUrl2Info key:" << hlog::RedactUrl(url);
        if (entry.FileID.empty())
            continue;
        CancelDownloadOf(entry);
        entry.Status = kFailed;
        db.updateDownloadStatus(entry.FileID, kFailed);
    }
    downloadingUrls.clear();
    return PostToMainWindow(WM_UI_DOWNLOAD_STATUS, 0, 0);
}
