// The file page's downloads in the user-interface block: cloud recordings handed to the file
// tab's download queue, cancellations, and the status reports the page learns them by.
// Main thread.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "browser/CEFWebkitUI.h"
#include "core/Log.h"
#include "core/Text.h"
#include "core/WindowMessages.h"
#include "db/DownloadRecord.h"
#include "ui/main/FrameWnd.h"
#include "ui/main/PageJsonText.h"
#include "win32/Win32.h"

namespace {

// A key that is absent, or that holds a number or null, yields an empty string, so one odd member
// never costs the whole record. The item must be an object: a const lookup by key on an array or a
// plain value fails inside JsonCpp.
std::string TextMember(const Json::Value& item, const char* key) {
    const Json::Value& value = item[key];
    return value.isString() ? value.asString() : std::string();
}

// A whole number written as 5.0 counts as integral and gives 5, while the text "5" or an absent
// key gives 0.
int64_t SizeMember(const Json::Value& item, const char* key) {
    const Json::Value& value = item[key];
    return value.isIntegral() ? value.asInt64() : 0;
}

}  // namespace

// Owns the text and frees it on every return. The whole list is refused when it does not parse as
// an array, whereas inside a valid array only the entries that are no objects are dropped.
void CFrameWnd::DownloadCloudFiles(std::unique_ptr<std::wstring> files) {
    if (m_pFileWke == nullptr || !files)
        return;
    Json::Value list;
    std::string text;
    try {
        text = WideToUtf8(*files);
    } catch (...) {
        LOGE << "the cloud file list is no text";
        return;
    }
    if (!ParsePageJson(text, list) || !list.isArray()) {
        LOGE << "the cloud file list is no JSON array";
        return;
    }
    std::vector<DownloadRecord> records;
    for (const Json::Value& item : list) {
        // Must stay ahead of the member lookups, which need an object.
        if (!item.isObject())
            continue;
        DownloadRecord record;
        record.FileID = TextMember(item, "FileId");
        record.MeetingID = TextMember(item, "MeetingId");
        record.FileName = TextMember(item, "FileName");
        record.FileType = TextMember(item, "FileType");
        record.RecordStartTime = TextMember(item, "RecordStartTime");
        record.RecordEndTime = TextMember(item, "RecordEndTime");
        record.FilePath = TextMember(item, "Path");
        record.FileSize = SizeMember(item, "FileSize");
        record.PellumContentId = TextMember(item, "PellumContentId");
        record.Status = 0;
        records.push_back(std::move(record));
    }
    m_pFileWke->download(records);
}

// The text is a comma-separated list, so "a,b" cancels a and then b. A null or empty list still
// makes one call, with an empty id, instead of none.
void CFrameWnd::CancelDownloads(std::unique_ptr<std::wstring> fileIds) {
    if (m_pFileWke == nullptr)
        return;
    if (!fileIds || fileIds->empty()) {
        m_pFileWke->cancleDownload(L"");
    } else {
        for (const std::wstring& id : SplitString(*fileIds, L","))
            m_pFileWke->cancleDownload(id);
    }
    // Posted, so the report is handled after this function has returned to the message loop. It
    // goes out once per request, however many ids were cancelled.
    PostMessage(WM_UI_DOWNLOAD_STATUS, 4, 1);
}

void CFrameWnd::ReportDownloadStatus(int event, int value) {
    if (m_pFileWke == nullptr)
        return;
    wchar_t script[128] = {};
    // The page gets a script string that itself holds JSON, hence the doubled escaping: 4 and 1
    // become handCallBack("{\"Event\":4, \"EventValue\":1}"). Two numbers of eleven characters
    // make 67 characters, well inside the 128 of the buffer; longer names or further fields must
    // be counted against it.
    swprintf(script, 128, L"handCallBack(\"{\\\"Event\\\":%d, \\\"EventValue\\\":%d}\")", event, value);
    RunWebkitScript(m_pFileWke, script);
}
