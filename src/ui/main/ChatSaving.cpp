// Saving the chat of the meeting in progress: every stored chat message as one line of
// "meeting_saved_chat.txt" (UTF-8 without a byte-order mark) in a folder of its own under the
// user's "Record" folder, then the question whether to open that folder (WM_UI_OPEN_FOLDER).
// The meeting's topic becomes one safe folder-name component, so the folder always lies
// directly in the records folder; the file is written under a temporary name and renamed, so
// a failed save never leaves half a file in the place of a whole one. Main thread.

#include <cwctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "core/Language.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "core/TimeHelpers.h"
#include "core/WindowMessages.h"
#include "db/ChatMsg.h"
#include "db/dbhelper.h"
#include "meeting/MeetingServiceMgr.h"
#include "ui/main/FrameWnd.h"
#include "win32/Win32.h"

namespace {

constexpr wchar_t kChatFileName[] = L"meeting_saved_chat.txt";

// The characters a file name cannot hold on any system the records may be copied to.
bool IsNameBreaking(wchar_t c) {
    return c < 0x20 || c == 0x7F || c == L'/' || c == L'\\' || c == L':' || c == L'*' || c == L'?' ||
           c == L'"' || c == L'<' || c == L'>' || c == L'|';
}

std::wstring AsFolderComponent(std::wstring topic) {
    for (wchar_t& c : topic) {
        if (IsNameBreaking(c))
            c = L'_';
    }
    return topic;
}

std::string ChatText(const std::vector<ChatMsg>& messages) {
    const std::string between = WideToUtf8(GetLangString("FromTo", L" 对 "));
    std::string text;
    for (const ChatMsg& message : messages) {
        text += FormatDateTime(message.TimeStamp);
        text += '\t';
        text += message.FromName;
        if (!message.ToName.empty()) {
            text += between;
            text += message.ToName;
        }
        text += " : ";
        text += message.ContentText;
        text += '\n';
    }
    return text;
}

void SaveFailed(const char* what, const std::string& reason) {
    LOGI << what << " : " << reason;
}

}  // namespace

void CFrameWnd::saveChatMsg() {
    const std::wstring records = GetAppDataSubdir(L"OrsenTest") + L"/Record";
    if (!EnsureDirectory(records)) {
        SaveFailed("saveChatMsg open directory error", std::to_string(GetLastError()));
        return;
    }
    HLVSDK::IMeetingInfo* meeting =
        m_pMeetingServiceMgr != nullptr ? m_pMeetingServiceMgr->GetMeetingInfo() : nullptr;
    if (meeting == nullptr) {
        SaveFailed("saveChatMsg no meeting", "the engine has no meeting information");
        return;
    }
    const wchar_t* topic = meeting->GetMeetingTopic();
    const std::wstring folder = records + L"/" + AsFolderComponent(topic != nullptr ? topic : L"") +
                                L" chat " + std::to_wstring(meeting->GetMeetingNumber());
    if (!EnsureDirectory(folder)) {
        SaveFailed("saveChatMsg CreateDirectory error", std::to_string(GetLastError()));
        return;
    }
    std::vector<ChatMsg> messages;
    dbhelper::GetInstance().getChatMsgs(messages);
    const std::string text = ChatText(messages);

    const std::filesystem::path file = Utf8Path(folder + L"/" + kChatFileName);
    std::filesystem::path partial = file;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out) {
            SaveFailed("saveChatMsg create file error", "the file cannot be created");
            return;
        }
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        if (!out) {
            out.close();
            std::error_code ignored;
            std::filesystem::remove(partial, ignored);
            SaveFailed("saveChatMsg write file error", "the file cannot be written");
            return;
        }
    }
    std::error_code renamed;
    std::filesystem::rename(partial, file, renamed);
    if (renamed) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        SaveFailed("saveChatMsg write file error", renamed.message());
        return;
    }
    auto where = std::make_unique<std::wstring>(folder);
    auto question = std::make_unique<std::wstring>(
        GetLangString("SaveChatMsgOver", L"保存聊天记录完成,是否打开文件目录"));
    if (PostMessageW(m_hWnd, WM_UI_OPEN_FOLDER, reinterpret_cast<WPARAM>(where.get()),
                     reinterpret_cast<LPARAM>(question.get()))) {
        where.release();
        question.release();
    }
}
