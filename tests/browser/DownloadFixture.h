#pragma once
// What the download tests share: the browser test home (BrowserFixture.h), a meeting engine
// whose recording folder is a fresh folder of the test, a signed-in user, a stand-in for the
// main window that keeps what the queue and the page functions post to it (freeing the
// payloads as the main window does), the test service with its files, and a browser client
// whose browser shows the file page (a recorder of the page functions the main window calls).

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <json/reader.h>

#include "browser/BridgeCall.h"
#include "browser/BrowserFixture.h"
#include "browser/CEFV8HandlerEx.h"
#include "browser/CefClientHandler.h"
#include "browser/PageFunctions.h"
#include "core/GlobalData.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "meeting/MeetingServiceMgr.h"
#include "meeting/SDKHelper.h"
#include "meetingsdk/testing/FakeEngine.h"
#include "support/DownloadsEndpoint.h"

namespace browsertest {

namespace fs = std::filesystem;

// The main window as the download queue and the page functions see it: it keeps each script
// (WM_UI_RUN_PAGE_JS), status event (WM_UI_DOWNLOAD_STATUS) and text (WM_UI_DOWNLOAD_CLOUD_FILES,
// WM_UI_CANCEL_DOWNLOAD; "(none)" for no text) posted to it.
class MainWindowStandIn {
public:
    MainWindowStandIn() {
        static const bool registered = [] {
            WNDCLASSEXW windowClass;
            windowClass.lpfnWndProc = Proc;
            windowClass.lpszClassName = L"DownloadTestMainWindow";
            return RegisterClassExW(&windowClass) != 0;
        }();
        (void)registered;
        hwnd_ = CreateWindowExW(0, L"DownloadTestMainWindow", L"main", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600,
                                nullptr, nullptr, nullptr, nullptr);
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~MainWindowStandIn() {
        if (IsWindow(hwnd_))
            DestroyWindow(hwnd_);
    }
    MainWindowStandIn(const MainWindowStandIn&) = delete;
    MainWindowStandIn& operator=(const MainWindowStandIn&) = delete;

    HWND Handle() const { return hwnd_; }
    std::vector<std::wstring> scripts;
    std::vector<std::pair<int, int>> statuses;
    std::vector<std::pair<UINT, std::wstring>> texts;

    size_t CountStatus(int event, int value) const {
        size_t count = 0;
        for (const auto& status : statuses)
            count += status == std::make_pair(event, value) ? 1 : 0;
        return count;
    }
    // The progress scripts of a file, as the queue wrote them.
    std::vector<std::wstring> ScriptsFor(const std::string& fileId) const {
        const std::wstring tag =
            L"\\\"FileId\\\":\\\"" + std::wstring(fileId.begin(), fileId.end()) + L"\\\"}";
        std::vector<std::wstring> found;
        for (const std::wstring& script : scripts)
            if (script.find(tag) != std::wstring::npos)
                found.push_back(script);
        return found;
    }

private:
    static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<MainWindowStandIn*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (!self)
            return DefWindowProcW(hwnd, message, wParam, lParam);
        if (message == WM_UI_RUN_PAGE_JS) {
            std::unique_ptr<std::wstring> script(reinterpret_cast<std::wstring*>(wParam));
            self->scripts.push_back(script ? *script : L"(none)");
            return 0;
        }
        if (message == WM_UI_DOWNLOAD_STATUS) {
            self->statuses.emplace_back(static_cast<int>(wParam), static_cast<int>(lParam));
            return 0;
        }
        if (message == WM_UI_DOWNLOAD_CLOUD_FILES || message == WM_UI_CANCEL_DOWNLOAD) {
            std::unique_ptr<std::wstring> text(reinterpret_cast<std::wstring*>(wParam));
            self->texts.emplace_back(message, text ? *text : L"(none)");
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    HWND hwnd_ = nullptr;
};

// Calls a download function of the page object as the bridge does; its answer.
inline CefRefPtr<CefV8Value> CallWith(const char* function, const CefV8ValueList& arguments) {
    static CefRefPtr<CCEFV8HandlerEx> bridge = new CCEFV8HandlerEx;
    const PageFunction* found = FindPageFunction(CefString(function).ToWString());
    EXPECT_TRUE(found) << function;
    CefRefPtr<CefV8Value> answer;
    const CefString name(function);
    BridgeCall call{name, arguments, 0, *bridge, answer};
    if (found)
        found->run(call);
    return answer;
}

// The same with text arguments.
inline CefRefPtr<CefV8Value> Call(const char* function, const std::vector<std::string>& arguments) {
    CefV8ValueList values;
    for (const std::string& argument : arguments)
        values.push_back(CefV8Value::CreateString(CefString(argument)));
    return CallWith(function, values);
}

// The JSON value of a text (null when it is none).
inline Json::Value ParseJson(const std::string& text) {
    Json::Value value;
    std::istringstream in(text);
    Json::CharReaderBuilder builder;
    std::string errors;
    Json::parseFromStream(builder, in, &value, &errors);
    return value;
}

constexpr char kUserId[] = "u-1";
constexpr char kOtherUserId[] = "u-2";

class DownloadFixture : public ::testing::Test {
protected:
    void SetUp() override {
        HLVSDK::testing::Reset();
        ASSERT_TRUE(CSDKHelper::Init());
        gdata::GlobalData& session = gdata::GlobalData::getInstance();
        session.createMeetingServiceMgr();
        ASSERT_TRUE(session.getMeetingServiceMgr()->Init());
        folder_ =
            fs::path(Utf8Path(GetDocumentsDir())) /
            ("recordings-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        SetRecordingFolder(folder_.string());
        LoginUserInfo user;
        user.UserId = L"u-1";
        session.setLoginInfo(user);
        session.setMainWnd(main_.Handle());
        ClearRows();
        pages_.AddRecorder("/files.html", {"RefreshDownloadFileStatus", "handCallBack"});
    }

    void TearDown() override {
        if (CefRefPtr<CefBrowser> browser = handler_->GetBrowser()) {
            handler_->CloseBrowser(browser, true);
            EXPECT_TRUE(win32::testing::PumpUntil([this] { return !handler_->GetBrowser(); }));
        }
        EXPECT_TRUE(win32::testing::PumpUntil([] { return cef::testing::ActiveDownloads() == 0; }));
        ClearRows();
        gdata::GlobalData& session = gdata::GlobalData::getInstance();
        session.setMainWnd(nullptr);
        // What the last downloads posted to the main window is handled (and freed) here.
        MSG queued;
        while (PeekMessageW(&queued, main_.Handle(), 0, 0, PM_REMOVE))
            DispatchMessageW(&queued);
        session.releaseMeetingServiceMgr();
        CSDKHelper::CleanUp();
        HLVSDK::testing::Reset();
        fs::remove_all(folder_);
    }

    static void SetRecordingFolder(const std::string& folder) {
        HLVSDK::testing::SetRecordingPath(folder.empty() ? std::optional<std::wstring>()
                                                         : std::optional<std::wstring>(Utf8ToWide(folder)));
    }

    static void ClearRows() {
        dbhelper& db = dbhelper::GetInstance();
        for (const char* user : {kUserId, kOtherUserId}) {
            std::vector<DownloadRecord> rows;
            db.getDownLoadFileByUserid(rows, user);
            for (const DownloadRecord& row : rows)
                db.deleteDownLoadFile(row.FileID);
        }
    }

    // Gives the handler its browser, showing the file page.
    void OpenFilePage() {
        handler_->SetOwnerWindow(owner_.Handle());
        CefWindowInfo window;
        window.SetAsPopup(nullptr, CefString(L"files"));
        ASSERT_TRUE(CefBrowserHost::CreateBrowser(
            window, handler_.get(), CefString(pages_.Url("/files.html")), CefBrowserSettings(), nullptr));
        ASSERT_TRUE(win32::testing::PumpUntil([this] { return handler_->GetBrowser() != nullptr; }));
        ASSERT_TRUE(owner_.WaitFor(WM_WEB_LOAD_END));
    }

    // A recording as the main window builds it from the page's list.
    DownloadRecord Recording(const std::string& fileId, const std::string& path, const std::string& name,
                             int64_t size = 0) const {
        DownloadRecord record;
        record.FileID = fileId;
        record.FilePath = files_.Url(path);
        record.FileName = name;
        record.FileType = "mp4";
        record.MeetingID = "m-7";
        record.FileSize = size;
        record.RecordStartTime = "2024-05-01 10:00:00";
        record.RecordEndTime = "2024-05-01 11:00:00";
        record.PellumContentId = "pc-" + fileId;
        record.Status = 0;
        return record;
    }

    // A file that stops after `pauseAt` bytes until its gate opens.
    static testsupport::DownloadsEndpoint::File SlowFile(uint64_t size, uint64_t pauseAt) {
        testsupport::DownloadsEndpoint::File file;
        file.size = size;
        file.pauseAt = pauseAt;
        file.gate = std::make_shared<testsupport::Gate>();
        return file;
    }
    static testsupport::DownloadsEndpoint::File WholeFile(uint64_t size) {
        testsupport::DownloadsEndpoint::File file;
        file.size = size;
        return file;
    }

    static DownloadRecord Row(const std::string& fileId) {
        DownloadRecord row;
        dbhelper::GetInstance().getDownLoadFileById(row, fileId);
        return row;
    }

    // Pumps the main thread until the row's status is `status`.
    static bool WaitForStatus(const std::string& fileId, int32_t status) {
        return win32::testing::PumpUntil([&] { return Row(fileId).Status == status; });
    }

    std::string InFolder(const std::string& name) const { return (folder_ / name).string(); }

    // Files in the folder (partial ones included), by name.
    std::vector<std::string> FolderNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder_;
    MainWindowStandIn main_;
    OwnerWindow owner_;
    testsupport::TestService service_;
    testsupport::DownloadsEndpoint files_{service_};
    testsupport::PagesEndpoint pages_{service_};
    CefRefPtr<CCefClientHandler> handler_ = new CCefClientHandler;
};

}  // namespace browsertest
