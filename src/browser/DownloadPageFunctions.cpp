// Page functions for cloud-recording downloads, the file page's: DownloadCloudFiles and
// CancleDownloadFile hand the page's list to the main window (which feeds the file page's
// download queue); GetDownloadList, getFileStatus, DeleteDownloadedFile and OpenDownloadFile
// read and change the rows of DownloadFileInfo directly, the signed-in user's rows only, and
// show a finished file in the file manager. A finished row whose file has gone is answered,
// and from then on stored, as status 3.
//
// The lists are JSON texts: row objects {"FileId", "MeetingId", "FileName", "Path",
// "FileType", "FileSize", "LocalPath", "RecordEndTime", "RecordStartTime", "DownloadBytes",
// "UpdateTime", "PellumContentId", "Status"}, members in that order; no row gives empty text,
// not "[]". File ids are UTF-8, as the page's records carry them.

#include <json/value.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "browser/BridgeCall.h"
#include "browser/DownloadRows.h"
#include "browser/PageFunctions.h"
#include "browser/PageJson.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "core/WindowMessages.h"
#include "db/dbhelper.h"
#include "win32/Shell.h"

namespace {

constexpr int32_t kDone = 2;
constexpr int32_t kDoneFileGone = 3;

bool IsFinished(int32_t status) {
    return status == kDone || status == kDoneFileGone;
}

// One row as the page reads it, members in the page's order. A finished row whose file has
// gone is answered, and from now on stored, as status 3.
std::string RowObject(DownloadRecord row, const char* goneLog) {
    if (row.Status == kDone && !FileExists(Utf8ToWide(row.FileLocalPath))) {
        LOGI << goneLog << row.FileID << " status" << kDoneFileGone;
        row.Status = kDoneFileGone;
        dbhelper::GetInstance().updateDownloadStatus(row.FileID, kDoneFileGone);
    }
    const std::pair<const char*, Json::Value> members[] = {
        {"FileId", row.FileID},
        {"MeetingId", row.MeetingID},
        {"FileName", row.FileName},
        {"Path", row.FilePath},
        {"FileType", row.FileType},
        {"FileSize", Json::Int64(row.FileSize)},
        {"LocalPath", row.FileLocalPath},
        {"RecordEndTime", row.RecordEndTime},
        {"RecordStartTime", row.RecordStartTime},
        {"DownloadBytes", Json::Int64(row.DownloadSize)},
        {"UpdateTime", row.UpdateTime},
        {"PellumContentId", row.PellumContentId},
        {"Status", row.Status},
    };
    std::string text = "{";
    for (const auto& [key, value] : members)
        text += (text.size() > 1 ? "," : "") + JsonToString(Json::Value(key)) + ":" + JsonToString(value);
    return text + "}";
}

// The objects as one compact JSON array, or empty text for none.
std::wstring ListText(const std::vector<std::string>& objects) {
    if (objects.empty())
        return std::wstring();
    std::string text = "[";
    for (const std::string& object : objects)
        text += (text.size() > 1 ? "," : "") + object;
    return Utf8ToWide(text + "]");
}

// fileList (at least 1), taken unchecked: to the main window.
bool DownloadCloudFiles(BridgeCall& call) {
    if (call.Count() < 1)
        return call.Answer(false);
    auto list = std::make_unique<std::wstring>(pagearg::Text(call.At(0)));
    LOGI << "download file : " << pagejson::ForLog(Utf8Path(*list));
    pagemsg::PostWithWParam(WM_UI_DOWNLOAD_CLOUD_FILES, std::move(list), 0);
    return call.Answer(true);
}

// param (a string): a JSON object {"pageSize", "pageIndex"} lists the finished downloads from
// row pageSize x pageIndex on (the start counts rows of both kinds), anything else the
// unfinished ones from the first row.
bool GetDownloadList(BridgeCall& call) {
    if (call.Count() < 1 || !call.IsString(0))
        return call.Answer(std::wstring());
    const std::wstring param = pagearg::Text(call.At(0));
    LOGI << "get download list : " << param;
    Json::Value request;
    const bool finished = pagejson::Parse(Utf8Path(param), request) && request.isObject();
    const int32_t pageSize = finished ? pagejson::Int(request, "pageSize") : 0;
    const int32_t pageIndex = finished ? pagejson::Int(request, "pageIndex") : 0;
    // The 32-bit product, read as unsigned: a negative one is a start past every row.
    const auto start = static_cast<uint32_t>(static_cast<int64_t>(pageSize) * pageIndex);

    std::vector<DownloadRecord> rows;
    dbhelper::GetInstance().getDownLoadFileByUserid(rows, DownloadUserId());
    std::vector<std::string> objects;
    for (size_t i = start; i < rows.size(); ++i)
        if (IsFinished(rows[i].Status) == finished)
            objects.push_back(RowObject(rows[i], "set download failed 5:"));
    const std::wstring answer = ListText(objects);
    LOGI << "get download list : " << pagejson::ForLog(Utf8Path(answer));
    return call.Answer(answer);
}

// fileList (at least 1): the listed rows, or with empty text every finished row, are
// deleted (files on disk stay); the page hears of it as event (1, 1).
bool DeleteDownloadedFile(BridgeCall& call) {
    if (call.Count() < 1)
        return call.Answer(false);
    std::wstring list = call.IsString(0) ? pagearg::Text(call.At(0)) : std::wstring();
    Trim(list);
    LOGI << "delete download file : " << list;
    dbhelper& db = dbhelper::GetInstance();
    const std::map<std::string, DownloadRecord> rows = DownloadRowsOf(DownloadUserId());
    if (list.empty()) {
        for (const auto& [id, row] : rows)
            if (IsFinished(row.Status))
                db.deleteDownLoadFile(id);
    } else {
        for (const std::wstring& id : SplitString(list, L","))
            if (rows.count(Utf8Path(id)))
                db.deleteDownLoadFile(Utf8Path(id));
    }
    pagemsg::Post(WM_UI_DOWNLOAD_STATUS, 1, 1);
    return call.Answer(true);
}

// filePath (not used), fileId (a string): the row's file, when it is there, shown in the file
// manager; true also without a row or a file.
bool OpenDownloadFile(BridgeCall& call) {
    if (call.Count() < 2 || !call.IsString(1))
        return call.Answer(false);
    const std::map<std::string, DownloadRecord> rows = DownloadRowsOf(DownloadUserId());
    auto row = rows.find(Utf8Path(pagearg::Text(call.At(1))));
    if (row == rows.end())
        return call.Answer(true);
    const std::wstring path = Utf8ToWide(row->second.FileLocalPath);
    if (!path.empty() && FileExists(path)) {
        // The shell takes everything after "/select, " as the one path to show, and hands it
        // to the file manager as one argument.
        const std::wstring parameters = L"/n, /select, " + path;
        LOGI << " -OpenDownloadFile- cmd: explorer.exe " << parameters;
        ShellExecuteW(nullptr, L"open", L"explorer.exe", parameters.c_str(), nullptr, SW_SHOWNORMAL);
    }
    return call.Answer(true);
}

// fileList (at least 1): the trimmed text to the main window, which cancels those ids (no
// text, or empty text: every download).
bool CancleDownloadFile(BridgeCall& call) {
    if (call.Count() < 1)
        return call.Answer(false);
    std::unique_ptr<std::wstring> list;
    if (call.IsString(0)) {
        list = std::make_unique<std::wstring>(pagearg::Text(call.At(0)));
        Trim(*list);
        LOGI << "cancle download file : " << *list;
    }
    if (list)
        pagemsg::PostWithWParam(WM_UI_CANCEL_DOWNLOAD, std::move(list), 0);
    else
        pagemsg::Post(WM_UI_CANCEL_DOWNLOAD, 0, 0);
    return call.Answer(true);
}

// fileList (at least 1), taken unchecked: the rows of the listed ids (apostrophes removed).
bool GetFileStatus(BridgeCall& call) {
    if (call.Count() < 1)
        return call.Answer(std::wstring());
    const std::wstring list = pagearg::Text(call.At(0));
    const std::map<std::string, DownloadRecord> rows = DownloadRowsOf(DownloadUserId());
    std::vector<std::string> objects;
    for (std::wstring id : SplitString(list, L",")) {
        id.erase(std::remove(id.begin(), id.end(), L'\''), id.end());
        auto row = rows.find(Utf8Path(id));
        if (row != rows.end())
            objects.push_back(RowObject(row->second, "set download failed 6:"));
    }
    const std::wstring answer = ListText(objects);
    LOGI << "get file status : " << list << ", ret : " << pagejson::ForLog(Utf8Path(answer));
    return call.Answer(answer);
}

}  // namespace

const std::vector<PageFunction>& DownloadPageFunctions() {
    static const std::vector<PageFunction> functions = {
        {L"DownloadCloudFiles", DownloadCloudFiles},     {L"GetDownloadList", GetDownloadList},
        {L"DeleteDownloadedFile", DeleteDownloadedFile}, {L"OpenDownloadFile", OpenDownloadFile},
        {L"CancleDownloadFile", CancleDownloadFile},     {L"getFileStatus", GetFileStatus},
    };
    return functions;
}
