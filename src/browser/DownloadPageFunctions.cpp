#include "browser/DownloadPageFunctions.h"

#include <json/reader.h>
#include <json/value.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "browser/DownloadRows.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "core/Redact.h"
#include "core/Text.h"
#include "core/WindowMessages.h"
#include "db/dbhelper.h"
#include "win32/Shell.h"

namespace downloadpage {
namespace {

constexpr int32_t kDone = 2;
constexpr int32_t kDoneFileGone = 3;

bool IsFinished(int32_t status) {
    return status == kDone || status == kDoneFileGone;
}

CefRefPtr<CefV8Value> Answer(bool value) {
    return CefV8Value::CreateBool(value);
}

CefRefPtr<CefV8Value> Answer(const std::wstring& text) {
    return CefV8Value::CreateString(CefString(text));
}

// The page's file ids are UTF-8 in the rows, as the page's records carry them.
std::string FileIdOf(const std::wstring& id) {
    return Utf8Path(id);
}

bool ParseJson(const std::string& text, Json::Value& value) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    return reader->parse(text.data(), text.data() + text.size(), &value, &errors);
}

int IntMember(const Json::Value& object, const char* key) {
    const Json::Value& member = object[key];
    return member.isInt() ? member.asInt() : 0;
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

// Posts the text with the message, or no text when there is none; the main window frees it.
void PostText(UINT message, std::unique_ptr<std::wstring> text) {
    if (PostToMainWindow(message, reinterpret_cast<WPARAM>(text.get()), 0))
        text.release();
}

}  // namespace

CefRefPtr<CefV8Value> DownloadCloudFiles(const CefV8ValueList& arguments) {
    if (arguments.empty())
        return Answer(false);
    auto list = std::make_unique<std::wstring>(arguments[0]->GetStringValue().ToWString());
    LOGI << "download file : " << hlog::RedactSecrets(*list);
    PostText(WM_UI_DOWNLOAD_CLOUD_FILES, std::move(list));
    return Answer(true);
}

CefRefPtr<CefV8Value> GetDownloadList(const CefV8ValueList& arguments) {
    if (arguments.empty() || !arguments[0]->IsString())
        return Answer(std::wstring());
    const std::wstring param = arguments[0]->GetStringValue().ToWString();
    LOGI << "get download list : " << param;
    Json::Value request;
    const bool finished = ParseJson(Utf8Path(param), request) && request.isObject();
    const int pageSize = finished ? IntMember(request, "pageSize") : 0;
    const int pageIndex = finished ? IntMember(request, "pageIndex") : 0;
    // The start counts rows of both kinds; a negative product reads as a huge start.
    const auto start = static_cast<uint32_t>(static_cast<int64_t>(pageSize) * pageIndex);

    std::vector<DownloadRecord> rows;
    dbhelper::GetInstance().getDownLoadFileByUserid(rows, DownloadUserId());
    std::vector<std::string> objects;
    for (size_t i = start; i < rows.size(); ++i)
        if (IsFinished(rows[i].Status) == finished)
            objects.push_back(RowObject(rows[i], "set download failed 5:"));
    const std::wstring answer = ListText(objects);
    LOGI << "get download list : " << hlog::RedactSecrets(answer);
    return Answer(answer);
}

CefRefPtr<CefV8Value> DeleteDownloadedFile(const CefV8ValueList& arguments) {
    if (arguments.empty())
        return Answer(false);
    std::wstring list =
        arguments[0]->IsString() ? arguments[0]->GetStringValue().ToWString() : std::wstring();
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
            if (rows.count(FileIdOf(id)))
                db.deleteDownLoadFile(FileIdOf(id));
    }
    PostToMainWindow(WM_UI_DOWNLOAD_STATUS, 1, 1);
    return Answer(true);
}

CefRefPtr<CefV8Value> OpenDownloadFile(const CefV8ValueList& arguments) {
    if (arguments.size() < 2 || !arguments[1]->IsString())
        return Answer(false);
    const std::map<std::string, DownloadRecord> rows = DownloadRowsOf(DownloadUserId());
    auto row = rows.find(FileIdOf(arguments[1]->GetStringValue().ToWString()));
    if (row == rows.end())
        return Answer(true);
    const std::wstring path = Utf8ToWide(row->second.FileLocalPath);
    if (!path.empty() && FileExists(path)) {
        // The shell takes everything after "/select, " as the one path to show.
        const std::wstring parameters = L"/n, /select, " + path;
        LOGI << " -OpenDownloadFile- cmd: explorer.exe " << parameters;
        ShellExecuteW(nullptr, L"open", L"explorer.exe", parameters.c_str(), nullptr, SW_SHOWNORMAL);
    }
    return Answer(true);
}

CefRefPtr<CefV8Value> CancleDownloadFile(const CefV8ValueList& arguments) {
    if (arguments.empty())
        return Answer(false);
    std::unique_ptr<std::wstring> list;
    if (arguments[0]->IsString()) {
        list = std::make_unique<std::wstring>(arguments[0]->GetStringValue().ToWString());
        Trim(*list);
        LOGI << "cancle download file : " << *list;
    }
    PostText(WM_UI_CANCEL_DOWNLOAD, std::move(list));
    return Answer(true);
}

CefRefPtr<CefV8Value> getFileStatus(const CefV8ValueList& arguments) {
    if (arguments.empty())
        return Answer(std::wstring());
    const std::wstring list = arguments[0]->GetStringValue().ToWString();
    const std::map<std::string, DownloadRecord> rows = DownloadRowsOf(DownloadUserId());
    std::vector<std::string> objects;
    for (std::wstring id : SplitString(list, L",")) {
        id.erase(std::remove(id.begin(), id.end(), L'\''), id.end());
        auto row = rows.find(FileIdOf(id));
        if (row != rows.end())
            objects.push_back(RowObject(row->second, "set download failed 6:"));
    }
    const std::wstring answer = ListText(objects);
    LOGI << "get file status : " << list << ", ret : " << hlog::RedactSecrets(answer);
    return Answer(answer);
}

bool Execute(const CefString& name, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval) {
    using Function = CefRefPtr<CefV8Value> (*)(const CefV8ValueList&);
    static const std::pair<const wchar_t*, Function> kFunctions[] = {
        {L"DownloadCloudFiles", DownloadCloudFiles},     {L"GetDownloadList", GetDownloadList},
        {L"DeleteDownloadedFile", DeleteDownloadedFile}, {L"OpenDownloadFile", OpenDownloadFile},
        {L"CancleDownloadFile", CancleDownloadFile},     {L"getFileStatus", getFileStatus},
    };
    for (const auto& [function, run] : kFunctions) {
        if (name.ToWString() == function) {
            retval = run(arguments);
            return true;
        }
    }
    return false;
}

}  // namespace downloadpage
