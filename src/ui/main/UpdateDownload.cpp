/*
 * Fetches an installer package on a background thread and reports the outcome by posted window
 * messages. StartUpdateDownload claims the shared state, copies the order into it and starts
 * Download, which lets Transfer write the file and then judges the result by its byte count. That
 * count is the thread's only test of the content: the checksum is a separate step, PackageMatches,
 * for the caller to run before using the file. InstallerPathFor supplies a path in the temporary
 * folder and has to be called before the order is made. The atomics in the state carry the stop
 * request and the results between the threads.
 */
#include "ui/main/UpdateDownload.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/Timespan.h>
#include <Poco/URI.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string>

#include "browser/DownloadFileNames.h"
#include "core/BackgroundThreads.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/Md5.h"
#include "core/Paths.h"
#include "core/Redact.h"
#include "core/Text.h"
#include "core/WindowMessages.h"
#include "net/ClientSession.h"
#include "net/TlsClientContext.h"
#include "ui/dialogs/ToastPost.h"
#include "ui/dialogs/UpdateLoadingWnd.h"
#include "win32/Files.h"
#include "win32/Win32.h"

namespace {

constexpr wchar_t kFallbackInstallerName[] = L"OrsenTestSetup.exe";
constexpr size_t kReadBlock = 4096;
// A read that waits longer ends the transfer: the window's close is seen at the latest then.
constexpr int kReceiveTimeoutSeconds = 15;

// Without a progress window, as in a silent check, there is nothing to close. Posting does not
// wait for the main thread, so the transfer cannot hang on it.
void CloseProgressWindow(const UpdateDownloadState& state) {
    if (HWND progress = state.progressWindow.load())
        PostMessageW(progress, WM_CLOSE, 0, 0);
}

// For failures before the body arrives. Transfer returns -1 after it, and Download then shows no
// toast, so closing the window is all the user sees. The step labels in the log are WinHTTP
// function names, although Poco does the work.
void StepFailed(const UpdateDownloadState& state, const char* step, const std::string& reason) {
    LOGI << "download last error " << step << " : " << reason;
    CloseProgressWindow(state);
}

// The transfer itself; the byte count it wrote, -1 when a step failed before the body.
int64_t Transfer(UpdateDownloadState& state) {
    Poco::URI uri;
    try {
        // Poco throws on text that is no address; the catch covers the conversion to UTF-8 as
        // well.
        uri = Poco::URI(WideToUtf8(state.url));
    } catch (...) {
        StepFailed(state, "WinHttpCrackUrl", "the address does not parse");
        return -1;
    }
    if (uri.getScheme() != "https" || uri.getHost().empty()) {
        StepFailed(state, "WinHttpCrackUrl", "no https address");
        return -1;
    }
    Poco::Net::Context::Ptr tls = net::ClientTlsContext();
    if (!tls) {
        StepFailed(state, "WinHttpOpen", "no TLS context");
        return -1;
    }
    Poco::Net::HTTPSClientSession session(uri.getHost(), uri.getPort(), tls);
    session.setTimeout(Poco::Timespan(kReceiveTimeoutSeconds, 0));
    // The stored proxy, tunnelled for HTTPS, as every request of the client.
    net::ApplyCurrentProxy(session);
    // The stream belongs to the session, so it may be read only while the session is alive; that
    // keeps the whole transfer in one function.
    std::istream* body = nullptr;
    Poco::Net::HTTPResponse response;
    try {
        Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET,
                                       uri.getPath().empty() ? "/" : uri.getPath(),
                                       Poco::Net::HTTPMessage::HTTP_1_1);
        session.sendRequest(request);
    } catch (const Poco::Exception& error) {
        StepFailed(state, "WinHttpSendRequest", error.displayText());
        return -1;
    }
    try {
        body = &session.receiveResponse(response);
    } catch (const Poco::Exception& error) {
        StepFailed(state, "WinHttpReceiveResponse", error.displayText());
        return -1;
    }
    // The session does not follow redirects by itself, so a 302 fails here like a 404 does.
    if (response.getStatus() != Poco::Net::HTTPResponse::HTTP_OK) {
        StepFailed(state, "WinHttpReceiveResponse",
                   "status " + std::to_string(static_cast<int>(response.getStatus())));
        return -1;
    }
    // Checked before the file is opened, because opening would empty a package already at that
    // path. Returning 0 leaves the outcome to Download, which sees the stop request and stays
    // silent.
    if (state.stop.load())
        return 0;
    std::ofstream file(Utf8Path(state.installerPath), std::ios::binary | std::ios::trunc);
    if (!file) {
        LOGI << "download last error 7 : the package file cannot be created";
        CloseProgressWindow(state);
        return -1;
    }
    int64_t received = 0;
    char block[kReadBlock];
    try {
        while (!state.stop.load()) {
            // Blocks until 4096 bytes are there or the body ends, so only the last block is short.
            // For 10000 bytes the counts are 4096, 4096 and 1808, and the next read gives 0 and
            // ends the loop.
            body->read(block, sizeof block);
            const std::streamsize count = body->gcount();
            if (count <= 0)
                break;
            received += count;
            // The surplus block is counted but not written: the file cannot outgrow the announced
            // size, and the count no longer equals it, so Download reports a failure.
            if (static_cast<uint64_t>(received) > state.size) {
                LOGI << "download last error WinHttpReadData : more bytes than announced";
                break;
            }
            file.write(block, count);
            if (!file) {
                LOGI << "download last error WriteFile : the package cannot be written";
                break;
            }
            // Loaded anew for each block, since the window may open or close during the transfer.
            // Here the count is at least 1 and not above the size, so the percentage is never
            // taken of a zero size.
            if (HWND progress = state.progressWindow.load())
                PostMessageW(
                    progress, WM_UPDATE_PROGRESS,
                    static_cast<WPARAM>(DownloadPercent(static_cast<uint64_t>(received), state.size)), 0);
        }
    } catch (const Poco::Exception& error) {
        // The bytes counted so far are still returned, so Download compares them with the size as
        // after a normal end.
        LOGI << "download last error WinHttpReadData : " << error.displayText();
    } catch (const std::exception& error) {
        LOGI << "download last error WinHttpReadData : " << error.what();
    }
    file.close();
    return received;
}

// The thread's body: runs the transfer, publishes the result in the state and then tells the
// windows. Its shared pointer keeps the state alive even if the main window is gone.
void Download(const std::shared_ptr<UpdateDownloadState>& state) {
    const int64_t received = Transfer(*state);
    // With a size of 10000, a count of 10000 is whole and 9999 is not. A stop request spoils even
    // a complete count.
    const bool whole = received >= 0 && static_cast<uint64_t>(received) == state->size && !state->stop.load();
    // Stored before running is cleared, so whoever sees the transfer ended also finds its result
    // settled.
    state->failed.store(!whole);
    state->running.store(false);
    if (received < 0)
        return;
    const HWND progress = state->progressWindow.load();
    if (whole) {
        // A finished automatic download without a window is announced to the main window, provided
        // that window still exists. One that was not automatic and has no window posts nothing.
        if (progress == nullptr) {
            if (state->automatic && IsWindow(state->frame))
                PostMessageW(state->frame, WM_UI_DOWNLOAD_DONE, 0, 0);
        } else {
            PostMessageW(progress, WM_CLOSE_DONE, 0, 0);
            PostMessageW(state->frame, WM_UI_CHECK_UPDATE, 0, 1);
        }
        return;
    }
    // Only a download the user asked for and did not stop shows the error.
    if (!state->automatic && !state->stop.load()) {
        PostToast(state->frame, GetLangString("DownloadError", L"安装包下载错误，请重新下载"), 3000);
        CloseProgressWindow(*state);
    }
}

}  // namespace

std::wstring SafeInstallerName(const std::wstring& name) {
    // A drive prefix ("C:") ends at its colon; the rest is cut as every outside file name is.
    const size_t drive = name.find_last_of(L':');
    // "C:setup.exe" is first cut to "setup.exe"; a name without a colon goes on unchanged.
    const std::wstring leaf = SafeLeafName(drive == std::wstring::npos ? name : name.substr(drive + 1));
    return leaf.empty() ? kFallbackInstallerName : leaf;
}

std::wstring InstallerPathFor(const std::wstring& name) {
    wchar_t folder[MAX_PATH] = {};
    const DWORD length = GetTempPathW(MAX_PATH, folder);
    // On success the length excludes the terminator, while for a buffer too small it is the size
    // needed, hence the upper bound. Callers must expect the empty path; PackageMatches refuses
    // it.
    if (length == 0 || length >= MAX_PATH)
        return std::wstring();
    return std::wstring(folder, length) + SafeInstallerName(name);
}

bool PackageMatches(const std::wstring& path, const std::wstring& md5) {
    if (path.empty() || !FileExists(path))
        return false;
    std::string digest = Md5File(Utf8Path(path));
    // The cast to unsigned char is needed because toupper is undefined for negative values.
    std::transform(digest.begin(), digest.end(), digest.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    LOGI << "setup new package md5 1 : " << digest;
    // An empty digest never matches, even when the expected value is empty too.
    return !digest.empty() && digest == WideToAnsi(md5);
}

// A failed deletion is only logged; the caller gets no result.
void DeleteBrokenPackage(const std::wstring& path) {
    const BOOL deleted = DeleteFileW(path.c_str());
    LOGI << "delete broken package" << Utf8Path(path) << " result 1 = " << deleted;
    if (!deleted) {
        LOGI << "error message : " << GetLastError();
    }
}

bool StartUpdateDownload(const std::shared_ptr<UpdateDownloadState>& state,
                         const UpdateDownloadOrder& order) {
    bool idle = false;
    // The exchange lets one of several callers through. A refused call leaves the running
    // transfer's order and its stop flag untouched.
    if (!state || !state->running.compare_exchange_strong(idle, true))
        return false;
    // Only now, with the transfer taken, may the order change: no thread reads it.
    state->url = order.url;
    state->size = order.size;
    state->installerPath = order.installerPath;
    state->automatic = order.automatic;
    state->frame = order.frame;
    // Clears what the previous transfer left behind; a stop request still set would end the new
    // one before its first byte.
    state->stop.store(false);
    state->failed.store(false);
    // The lambda holds its own shared pointer, so the state outlives the caller. If no thread
    // starts, running must be given back, or every later download would be refused.
    if (!StartBackgroundThread("update download", [state] { Download(state); })) {
        state->running.store(false);
        return false;
    }
    return true;
}
