/*
 * Answers message boxes at once from one process-wide log instead of showing them. The log holds
 * the scripted answers still to be used and the boxes recorded since the last reset, both under
 * one mutex. MessageBoxA converts its texts and goes through MessageBoxW, so both forms use up the
 * same answers.
 */
#include "win32/MessageBox.h"

#include <spdlog/spdlog.h>

#include <deque>
#include <mutex>

#include "win32/detail/MessageBoxLog.h"
#include "win32/internal/Encoding.h"

namespace win32::detail {

namespace {

struct Log {
    std::mutex mutex;
    std::deque<int> answers;
    std::vector<ShownMessageBox> shown;
};

Log& TheLog() {
    // Never deleted, so a message box raised while static objects are destroyed still finds the
    // log.
    static Log* log = new Log;
    return *log;
}

int FirstButton(UINT type) {
    // The mask drops icon and default-button bits: MB_YESNO | MB_DEFBUTTON2 still gives IDYES.
    switch (type & MB_TYPEMASK) {
        case MB_ABORTRETRYIGNORE:
            return IDABORT;
        case MB_YESNOCANCEL:
        case MB_YESNO:
            return IDYES;
        case MB_RETRYCANCEL:
            return IDRETRY;
        case MB_CANCELTRYCONTINUE:
            return IDCANCEL;
        default:
            return IDOK;
    }
}

}  // namespace

void QueueMessageBoxAnswer(int answer) {
    Log& log = TheLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    // Answers are used in order, one per box, without a check that the box has such a button.
    log.answers.push_back(answer);
}

std::vector<ShownMessageBox> ShownMessageBoxes() {
    Log& log = TheLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    return log.shown;
}

void ResetMessageBoxes() {
    Log& log = TheLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    log.answers.clear();
    log.shown.clear();
}

}  // namespace win32::detail

using namespace win32::detail;

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    ShownMessageBox box;
    box.owner = owner;
    box.text = text ? text : L"";
    box.caption = caption ? caption : L"Error";
    box.type = type;
    {
        Log& log = TheLog();
        // Taking the answer and recording the box under one lock keeps both in the same order
        // across threads.
        std::lock_guard<std::mutex> lock(log.mutex);
        if (log.answers.empty()) {
            box.answer = FirstButton(type);
        } else {
            box.answer = log.answers.front();
            log.answers.pop_front();
        }
        log.shown.push_back(box);
    }
    spdlog::info("MessageBox [{}] {} -> {}", win32::internal::ToUtf8(box.caption), win32::internal::ToUtf8(box.text), box.answer);
    return box.answer;
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    std::wstring wideText = win32::internal::FromAnsi(win32::internal::Arg(text));
    std::wstring wideCaption = win32::internal::FromAnsi(win32::internal::Arg(caption));
    // A null caption stays null here, so that MessageBoxW puts in its default title.
    return MessageBoxW(owner, wideText.c_str(), caption ? wideCaption.c_str() : nullptr, type);
}
