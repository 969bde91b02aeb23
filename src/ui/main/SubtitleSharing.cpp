// Live subtitles shared over IM: the host's client sends every recognised line to the
// meeting's IM group through the IM page, the other clients take such lines from their IM
// page into their own subtitle lists; a subtitle settings message (Action 41) switches the
// subtitles and the summary of a meeting for every client. Main thread.

#include <cstdlib>
#include <exception>
#include <string>

#include "core/GlobalData.h"
#include "core/JsStringLiteral.h"
#include "core/Log.h"
#include "core/Text.h"
#include "core/WindowMessages.h"
#include "meeting/MeetingServiceMgr.h"
#include "meeting/MeetingSubtitleFrame.h"
#include "meeting/MeetingSubtitlePopFrame.h"
#include "meeting/SubtitleHelper.h"
#include "ui/main/FrameWnd.h"
#include "ui/main/ImMessage.h"
#include "win32/Win32.h"

namespace {

constexpr int kSubtitleSettings = 41;
constexpr int kInMeetingStatus = 3;

// The newest line to share: the newest pending one, else the newest final one.
bool NewestLine(SubtitleItem& line) {
    // The pending list comes first because its last entry is the line still being spoken. Each
    // list is copied into a local, so the emptiness test and back() look at the same content. With
    // both lists empty the result is false and `line` stays as it was.
    SubtitleHelper& subtitles = SubtitleHelper::GetInstance();
    const auto pending = subtitles.GetPendingSubtitles();
    if (!pending.empty()) {
        line = pending.back();
        return true;
    }
    const auto finals = subtitles.GetFinalSubtitles();
    if (finals.empty())
        return false;
    line = finals.back();
    return true;
}

}  // namespace

// Takes no line from its caller: it asks NewestLine for one, wraps it in a JSON object and runs
// the IM page's sendGroupText with the group id and that object. Outside a meeting, or before any
// line exists, nothing is sent.
void CFrameWnd::SendSubtitleToIMGroup() {
    if (m_pMeetingServiceMgr == nullptr || !InMeeting())
        return;
    HLVSDK::IMeetingInfo* meeting = m_pMeetingServiceMgr->GetMeetingInfo();
    SubtitleItem line;
    if (meeting == nullptr || !NewestLine(line))
        return;
    const SubtitleStyle style = gdata::GlobalData::getInstance().getSubtitleStyle();
    // Type 1 marks a pending line here and in onIMSubtitleMessage, so both ends must keep the same
    // meaning.
    const bool pending = line.type == 1;
    Json::Value shared;
    shared["IsSubtitleInfo"] = style.isOpenSubtitles;
    shared["MeetingId"] = style.meetingId;
    shared["MeetingNo"] = static_cast<Json::UInt64>(meeting->GetMeetingNumber());
    shared["SendTime"] = line.clockText;
    shared["SendTS"] = static_cast<Json::UInt64>(line.time);
    // The line's text is held in the ANSI code page while the JSON is UTF-8; the receiver turns it
    // back with Utf8ToAnsi.
    shared["Msg"] = AnsiToUtf8(line.text);
    // A pending line gives MsgType 0 and IsPGS "1". A final line gives IsPGS "0", with MsgType 1
    // when the summary is on and 0 when it is off.
    shared["MsgType"] = style.isOpenSummary && !pending ? 1 : 0;
    shared["IsPGS"] = pending ? "1" : "0";
    // The finished JSON is quoted once more as a script string, so the quotes inside it cannot end
    // the argument early.
    RunWebkitScript(m_pImWke, L"sendGroupText(" + QuoteJsString(Utf8ToWide(style.groupId)) + L"," +
                                  QuoteJsString(Utf8ToWide(JsonToString(shared))) + L")");
}

// Handles two kinds of message: one with both Type and Action is a settings message and never
// reaches the line handling below; one lacking either is tried as a shared line.
void CFrameWnd::onIMSubtitleMessage(const std::wstring& text) {
    Json::Value message;
    if (!immsg::Parse(text, message) || !message.isObject())
        return;
    auto& session = gdata::GlobalData::getInstance();
    // jsoncpp throws when a value cannot be converted, for example text where asUInt64 expects a
    // number. The catch drops that single message.
    try {
        // Outside a meeting this is null and the engine's id is empty. Settings are still accepted
        // then, but a shared line is not.
        HLVSDK::IMeetingInfo* meeting =
            m_pMeetingServiceMgr != nullptr && InMeeting() ? m_pMeetingServiceMgr->GetMeetingInfo() : nullptr;
        const std::string engineMeetingId = meeting != nullptr ? WideToUtf8(meeting->GetMeetingId()) : "";
        const std::string meetingId = immsg::Utf8(message, "MeetingId");

        if (message.isMember("Type") && message.isMember("Action")) {
            if (immsg::Int(message, "Action") != kSubtitleSettings)
                return;
            LOGI << "subtitle settings " << immsg::ForLog(text);
            const bool inMeeting = InMeeting();
            // During a meeting only its own settings count.
            if (inMeeting && meetingId != engineMeetingId &&
                WideToUtf8(session.getCurrentMeetingInfo().MeetingId) != meetingId) {
                LOGI << "subtitle settings of another meeting ignored: " << meetingId;
                return;
            }
            // The values are read before the update starts, so a failure while reading leaves the
            // stored style as it was.
            const bool openSubtitles = immsg::Bool(message, "OpenSubtitle");
            const bool openSummary = immsg::Bool(message, "OpenSummary");
            const std::string groupId = immsg::Utf8(message, "IMGroupId");
            session.updateSubtitleStyle([&](SubtitleStyle& style) {
                style.isOpenSubtitles = openSubtitles;
                style.isOpenSummary = openSummary;
                style.groupId = groupId;
                style.meetingId = meetingId;
            });
            ReloadParticipantsWnd();
            if (inMeeting) {
                // Only a window already on screen is shown again; new settings do not bring up a
                // hidden one.
                if (m_pSubtitleFrame != nullptr && m_pSubtitleFrame->IsVisible())
                    m_pSubtitleFrame->ShowFrame();
                if (m_pSubtitlePopFrame != nullptr && m_pSubtitlePopFrame->IsVisible())
                    m_pSubtitlePopFrame->ShowCentered();
            }
            return;
        }

        // The host is left out because its own client is the source of these lines.
        if (meeting == nullptr || m_pMeetingServiceMgr->GetMeetingStatus() != kInMeetingStatus ||
            m_pMeetingServiceMgr->IsMySelfHost() || !session.getSubtitleStyle().isOpenSubtitles ||
            !message.isMember("IsSubtitleInfo") || !immsg::Bool(message, "IsSubtitleInfo"))
            return;
        const uint64_t meetingNo = message.get("MeetingNo", 0).asUInt64();
        const std::string clockText = immsg::Utf8(message, "SendTime");
        const std::string words = immsg::Utf8(message, "Msg");
        // IsPGS travels as text. Text that is no number becomes 0, so such a line counts as final.
        const int pending = std::atoi(immsg::Utf8(message, "IsPGS").c_str());
        if (words.empty() || meetingId != engineMeetingId || meetingNo != meeting->GetMeetingNumber())
            return;
        SubtitleItem line;
        line.text = Utf8ToAnsi(words);
        line.clockText = clockText;
        line.type = pending == 1 ? 1 : 0;
        if (line.type == 1)
            SubtitleHelper::GetInstance().PushPendingSubtitle(line);
        else
            SubtitleHelper::GetInstance().PushFinalSubtitle(line);
        // The push has to come first: the message carries only the type, and its handler fetches
        // the newest line from the matching list. SendMessageW returns after the handler has run.
        SendMessageW(m_hWnd, WM_SUBTITLE_LINE, static_cast<WPARAM>(line.type), 0);
    } catch (const std::exception& error) {
        LOGE << "subtitle message unreadable: " << error.what();
    }
}
