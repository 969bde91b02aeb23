#include "core/Log.h"

#include <atomic>

#include <spdlog/spdlog.h>

namespace hlog {

namespace {

std::atomic<int> g_threshold{static_cast<int>(Severity::Debug)};

spdlog::level::level_enum ToSpdlog(Severity severity) {
    switch (severity) {
        case Severity::Verbose: return spdlog::level::trace;
        case Severity::Debug: return spdlog::level::debug;
        case Severity::Info: return spdlog::level::info;
        case Severity::Warning: return spdlog::level::warn;
        case Severity::Error: return spdlog::level::err;
        case Severity::Fatal: return spdlog::level::critical;
        case Severity::None: break;
    }
    return spdlog::level::off;
}

// "void Class::Method(int)" -> "Class::Method": the record names the caller the way
// a reader searches for it, without return type or parameters.
std::string_view ShortFunctionName(std::string_view pretty) {
    auto paren = pretty.find('(');
    if (paren != std::string_view::npos)
        pretty = pretty.substr(0, paren);
    auto space = pretty.rfind(' ');
    if (space != std::string_view::npos)
        pretty = pretty.substr(space + 1);
    while (!pretty.empty() && (pretty.front() == '*' || pretty.front() == '&'))
        pretty.remove_prefix(1);
    return pretty;
}

}  // namespace

bool ShouldLog(Severity severity) {
    return static_cast<int>(severity) >= g_threshold.load(std::memory_order_relaxed) && severity != Severity::None;
}

void SetThreshold(Severity severity) {
    g_threshold.store(static_cast<int>(severity), std::memory_order_relaxed);
}

void AppendUtf8(std::string& out, std::wstring_view text) {
    for (wchar_t wc : text) {
        auto cp = static_cast<uint32_t>(wc);
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            cp = 0xFFFD;
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
}

Record::Record(Severity severity, const char* function, const char* file, int line)
    : severity_(severity), function_(function), file_(file), line_(line) {}

Record::~Record() {
    try {
        std::string_view name = ShortFunctionName(function_);
        std::string function(name);
        spdlog::default_logger_raw()->log(spdlog::source_loc{file_, line_, function.c_str()}, ToSpdlog(severity_),
                                          stream_.str());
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
