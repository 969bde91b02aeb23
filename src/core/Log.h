#pragma once
// The client's log: stream-style records that carry time, severity, thread, the calling
// function and the source line. Safe on every thread; a record below the threshold costs
// one comparison. Wide text is written as UTF-8 (invalid code points become U+FFFD).
//
//   LOGI << "JoinMeeting result = " << code;
//
// Nothing secret goes into a record: pass URLs, scripts, launch links and replies through
// the redaction helpers of core/Redact.h first.

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

namespace hlog {

enum class Severity { Verbose = 0, Debug, Info, Warning, Error, Fatal, None };

bool ShouldLog(Severity severity);
void SetThreshold(Severity severity);

// Sends the records from here on to `path` (its folder must exist): records of
// `threshold` and above, a new file once one would pass `maxBytes`, at most `maxFiles`
// files in all (the oldest goes). Each record: local time with milliseconds, severity,
// thread id, the calling function and line, the text; written to the file at once, one
// write(2) per record and no buffer in between, so a record survives the process dying right
// after it (a crash, SIGKILL) as a flush would keep it. Call it before
// other threads log. False, with the records left where they went, when the file cannot
// be opened.
bool StartFileLog(const std::wstring& path, Severity threshold, size_t maxBytes, size_t maxFiles);

// The client's log: this run's file (GetLogFilePath), records from Debug up, 1000000
// bytes a file, at most five files.
bool StartLogging();

// One record; written when it goes out of scope.
class Record {
public:
    Record(Severity severity, const char* function, const char* file, int line);
    ~Record();
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;

    template <typename T>
    Record& operator<<(const T& value) {
        stream_ << value;
        return *this;
    }
    Record& operator<<(const std::wstring& text);
    Record& operator<<(std::wstring_view text);
    Record& operator<<(const wchar_t* text);
    Record& operator<<(wchar_t ch);
    Record& operator<<(const std::string& text);
    Record& operator<<(const char* text);
    Record& operator<<(bool value);

private:
    Severity severity_;
    const char* function_;
    const char* file_;
    int line_;
    std::ostringstream stream_;
};

// Appends the UTF-8 form of wide text (UTF-32 on Linux); never throws.
void AppendUtf8(std::string& out, std::wstring_view text);

}  // namespace hlog

#define HLOG_RECORD_(severity)          \
    if (!::hlog::ShouldLog(severity)) { \
    } else                              \
        ::hlog::Record(severity, __PRETTY_FUNCTION__, __FILE__, __LINE__)

#define LOGV HLOG_RECORD_(::hlog::Severity::Verbose)
#define LOGD HLOG_RECORD_(::hlog::Severity::Debug)
#define LOGI HLOG_RECORD_(::hlog::Severity::Info)
#define LOGW HLOG_RECORD_(::hlog::Severity::Warning)
#define LOGE HLOG_RECORD_(::hlog::Severity::Error)
#define LOGF HLOG_RECORD_(::hlog::Severity::Fatal)
