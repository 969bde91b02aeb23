#include "core/Log.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/spdlog.h>

#include "core/LogFiles.h"
#include "core/Text.h"
#include "win32/CodePage.h"

namespace hlog {

namespace {

std::atomic<int> g_threshold{static_cast<int>(Severity::Debug)};

spdlog::level::level_enum ToSpdlog(Severity severity) {
    switch (severity) {
        case Severity::Verbose:
            return spdlog::level::trace;
        case Severity::Debug:
            return spdlog::level::debug;
        case Severity::Info:
            return spdlog::level::info;
        case Severity::Warning:
            return spdlog::level::warn;
        case Severity::Error:
            return spdlog::level::err;
        case Severity::Fatal:
            return spdlog::level::critical;
        case Severity::None:
            break;
    }
    return spdlog::level::off;
}

// "void Class::Method(int)" -> "Class::Method": the record names the caller the way
// a reader searches for it, without return type or parameters.
// Clang names an unnamed namespace "(anonymous namespace)", GCC "{anonymous}": the GCC form
// is taken, so that the first parenthesis is the parameter list's with either compiler.
std::string ShortFunctionName(std::string_view pretty) {
    static constexpr std::string_view kClangAnonymous = "(anonymous namespace)";
    std::string name(pretty);
    for (size_t at = name.find(kClangAnonymous); at != std::string::npos; at = name.find(kClangAnonymous, at))
        name.replace(at, kClangAnonymous.size(), "{anonymous}");
    auto paren = name.find('(');
    if (paren != std::string::npos)
        name.erase(paren);
    auto space = name.rfind(' ');
    if (space != std::string::npos)
        name.erase(0, space + 1);
    size_t start = name.find_first_not_of("*&");
    name.erase(0, start == std::string::npos ? name.size() : start);
    return name;
}

// The severity as a fixed-width word ("INFO ", "WARN ", ...), the way the log was read
// before: spdlog's own names differ.
class SeverityFlag : public spdlog::custom_flag_formatter {
public:
    void format(const spdlog::details::log_msg& message, const std::tm&, spdlog::memory_buf_t& out) override {
        static const char* const kNames[] = {"VERB ", "DEBUG", "INFO ", "WARN ", "ERROR", "FATAL", "     "};
        std::string_view name = kNames[std::min<size_t>(message.level, 6)];
        out.append(name.data(), name.data() + name.size());
    }
    std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<SeverityFlag>(); }
};

}  // namespace

bool StartFileLog(const std::wstring& path, Severity threshold, size_t maxBytes, size_t maxFiles) {
    // Every logger that was ever the default stays alive, also through the exit (the kept
    // references are never destroyed): a record in flight on another thread may still hold
    // its raw pointer.
    static auto* lock = new std::mutex;
    static auto* kept = new std::vector<std::shared_ptr<spdlog::logger>>;
    std::string file;
    AppendUtf8(file, path);
    try {
        // Every record goes to the file in one write(2) as it is logged, with no buffer of
        // the C library in between: a record the process wrote stays in the file when the
        // process dies right after, by any signal, as a flush per record would keep it, for
        // one system call instead of a copy and a flush.
        spdlog::file_event_handlers unbuffered;
        unbuffered.after_open = [](const spdlog::filename_t&, std::FILE* opened) {
            std::setvbuf(opened, nullptr, _IONBF, 0);
        };
        // The rotating sink counts the files it keeps besides the current one.
        auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
            file, maxBytes, maxFiles > 1 ? maxFiles - 1 : 0, false, unbuffered);
        auto formatter = std::make_unique<spdlog::pattern_formatter>();
        formatter->add_flag<SeverityFlag>('*').set_pattern("%Y-%m-%d %H:%M:%S.%e %* [%t] [%!@%#] %v");
        sink->set_formatter(std::move(formatter));
        auto logger = std::make_shared<spdlog::logger>("halvo", sink);
        logger->set_level(spdlog::level::trace);
        std::lock_guard<std::mutex> guard(*lock);
        kept->push_back(spdlog::default_logger());
        kept->push_back(logger);
        spdlog::set_default_logger(logger);
    } catch (const std::exception& error) {
        spdlog::error("log file {} cannot be opened: {}", file, error.what());
        return false;
    }
    SetThreshold(threshold);
    return true;
}

bool StartLogging() {
    std::string path = BeginLogFilePath();
    return !path.empty() && StartFileLog(Utf8ToWide(path), Severity::Debug, 1000000, 5);
}

bool ShouldLog(Severity severity) {
    return static_cast<int>(severity) >= g_threshold.load(std::memory_order_relaxed) &&
           severity != Severity::None;
}

void SetThreshold(Severity severity) {
    g_threshold.store(static_cast<int>(severity), std::memory_order_relaxed);
}

void AppendUtf8(std::string& out, std::wstring_view text) {
    if (text.empty())
        return;
    // One lenient conversion into room for the longest result: four bytes a character.
    const size_t start = out.size();
    out.resize(start + text.size() * 4);
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data() + start,
                            static_cast<int>(text.size() * 4), nullptr, nullptr);
    out.resize(start + (length > 0 ? static_cast<size_t>(length) : 0));
}

Record::Record(Severity severity, const char* function, const char* file, int line)
    : severity_(severity), function_(function), file_(file), line_(line) {}

Record::~Record() {
    try {
        std::string function = ShortFunctionName(function_);
        spdlog::default_logger_raw()->log(spdlog::source_loc{file_, line_, function.c_str()},
                                          ToSpdlog(severity_), stream_.str());
    } catch (...) {
        // A log record never takes the caller down.
    }
}

Record& Record::operator<<(const std::wstring& text) {
    return *this << std::wstring_view(text);
}

Record& Record::operator<<(std::wstring_view text) {
    std::string utf8;
    AppendUtf8(utf8, text);
    stream_ << utf8;
    return *this;
}

Record& Record::operator<<(const wchar_t* text) {
    return *this << std::wstring_view(text ? text : L"");
}

Record& Record::operator<<(wchar_t ch) {
    return *this << std::wstring_view(&ch, 1);
}

Record& Record::operator<<(const std::string& text) {
    stream_ << text;
    return *this;
}

Record& Record::operator<<(const char* text) {
    stream_ << (text ? text : "");
    return *this;
}

Record& Record::operator<<(bool value) {
    stream_ << (value ? "true" : "false");
    return *this;
}

}  // namespace hlog
