/*
 * Reads and edits INI files by loading the whole file as lines on each call; nothing is kept
 * between calls. The public calls turn their arguments into wide text and a UTF-8 path, then Read
 * looks up an Answer that CopyOut fits into the caller's buffer, or Write changes the lines and
 * WriteLines replaces the file. Writers hold one mutex from reading to renaming, so that no
 * thread's change is lost to another's. Readers take no lock: the rename lets them open either the
 * old file or the new one.
 */
#include "win32/Ini.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "win32/Error.h"
#include "win32/RegularFile.h"
#include "win32/internal/Encoding.h"

namespace {

using win32::internal::Arg;
using win32::internal::FromAnsi;
using win32::internal::FromUtf8;
using win32::internal::ToAnsi;
using win32::internal::ToUtf8;

// Serves the threads of this process only. It also protects the temporary file, whose name differs
// by process id but not by thread.
std::mutex& WriteLock() {
    static std::mutex lock;
    return lock;
}

std::wstring Trim(std::wstring_view text) {
    size_t start = text.find_first_not_of(L" \t");
    if (start == std::wstring_view::npos)
        return L"";
    size_t end = text.find_last_not_of(L" \t");
    return std::wstring(text.substr(start, end - start + 1));
}

// Equal lengths are checked first, which keeps b[i] in range. Case is folded one unit at a time by
// towlower, so the result follows the C locale.
bool SameName(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i])))
            return false;
    return true;
}

// Without a line break find_first_of gives npos, and substr then keeps the whole text.
std::wstring CutAtLineBreak(std::wstring_view text) {
    return std::wstring(text.substr(0, text.find_first_of(L"\r\n")));
}

// An INI file is a few hundred bytes; anything near this is no INI file.
constexpr size_t kMaxIniBytes = 1 << 20;

// The file as lines; nullopt when something stands at the path that is not a readable
// regular file of at most kMaxIniBytes (a FIFO, a device, a huge file): reads then give the
// defaults and writes fail, leaving it as it is.
std::optional<std::vector<std::wstring>> ReadLines(const std::string& path) {
    std::vector<std::wstring> lines;
    win32::files::RegularFileText file = win32::files::ReadRegularFile(path, kMaxIniBytes);
    // A missing file is an empty one rather than a refusal, so that Write can create it.
    if (file.refusal == win32::files::FileRefusal::Missing)
        return lines;
    if (!file) {
        spdlog::error("INI file {} {}; not read", path,
                      win32::files::DescribeRefusal(file.refusal, kMaxIniBytes));
        return std::nullopt;
    }
    std::string& bytes = file.bytes;
    // A byte order mark left in place would stand before the "[" of a header on the first line,
    // and that section would not be found.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        // Trim removes only spaces and tabs, so a carriage return left here would end up in the
        // values.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(FromUtf8(line));
        start = end + 1;
    }
    return lines;
}

// The section name of a "[name]" line, nullopt for other lines.
std::optional<std::wstring> SectionOf(const std::wstring& line) {
    std::wstring trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] != L'[')
        return std::nullopt;
    size_t close = trimmed.find(L']');
    return Trim(
        std::wstring_view(trimmed).substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1));
}

// The key and value of a "key=value" line, nullopt for comments and other lines.
std::optional<std::pair<std::wstring, std::wstring>> EntryOf(const std::wstring& line) {
    std::wstring trimmed = Trim(line);
    size_t equals = trimmed.find(L'=');
    if (trimmed.empty() || trimmed[0] == L';' || equals == std::wstring::npos)
        return std::nullopt;
    std::wstring value = Trim(std::wstring_view(trimmed).substr(equals + 1));
    // The size check keeps a lone quote character from counting as both the opening and the
    // closing one.
    if (value.size() >= 2 && (value[0] == L'"' || value[0] == L'\'') && value.back() == value[0])
        value = value.substr(1, value.size() - 2);
    return std::make_pair(Trim(std::wstring_view(trimmed).substr(0, equals)), value);
}

// [first, last) line range of the first section of that name, the header included.
std::optional<std::pair<size_t, size_t>> FindSection(const std::vector<std::wstring>& lines,
                                                     std::wstring_view name) {
    for (size_t i = 0; i < lines.size(); ++i) {
        auto section = SectionOf(lines[i]);
        if (!section || !SameName(*section, name))
            continue;
        size_t end = i + 1;
        while (end < lines.size() && !SectionOf(lines[end]))
            ++end;
        return std::make_pair(i, end);
    }
    return std::nullopt;
}

// What Read found, before it is fitted to a buffer. `list` selects the way CopyOut terminates and
// cuts; list text holds embedded terminators, so its length must come from size().
struct Answer {
    std::wstring text;  // a value, or names each followed by a terminator
    bool list = false;
};

// A null section asks for the section names, a null key for the key names; otherwise the first
// matching entry wins. Only this last case sets the last error.
Answer Read(std::optional<std::wstring> section, std::optional<std::wstring> key,
            std::wstring_view defaultValue, const std::string& path) {
    // A file that was refused reads like an empty one, which leads to the default or an empty
    // list.
    std::vector<std::wstring> lines = ReadLines(path).value_or(std::vector<std::wstring>());
    Answer answer;
    if (!section) {
        answer.list = true;
        for (const std::wstring& line : lines)
            if (auto name = SectionOf(line))
                answer.text += *name + L'\0';
        return answer;
    }
    auto range = FindSection(lines, *section);
    if (!key) {
        answer.list = true;
        // Without a range the loop ends before range->second is touched, and an unknown section
        // gives an empty list.
        for (size_t i = range ? range->first + 1 : 0; range && i < range->second; ++i)
            if (auto entry = EntryOf(lines[i]))
                answer.text += entry->first + L'\0';
        return answer;
    }
    for (size_t i = range ? range->first + 1 : 0; range && i < range->second; ++i) {
        auto entry = EntryOf(lines[i]);
        if (entry && SameName(entry->first, *key)) {
            // Lets a caller tell a stored value that equals the default from a missing one, which
            // sets ERROR_FILE_NOT_FOUND.
            SetLastError(ERROR_SUCCESS);
            answer.text = entry->second;
            return answer;
        }
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    // Only spaces are cut from the default, not tabs; one made of spaces alone becomes "".
    size_t end = defaultValue.find_last_not_of(L' ');
    answer.text = end == std::wstring_view::npos ? L"" : std::wstring(defaultValue.substr(0, end + 1));
    return answer;
}

// How many units of `text` fit in `room` without cutting a code page 936 character.
size_t FitUnits(const std::string& text, size_t room) {
    size_t used = 0;
    while (used < text.size()) {
        // A byte from 0x81 up leads a two-byte character; as the last byte it counts alone. With
        // one ASCII letter, one such character and room for 2, the result is 1, not half a
        // character.
        size_t width = static_cast<unsigned char>(text[used]) >= 0x81 && used + 1 < text.size() ? 2 : 1;
        if (used + width > room)
            break;
        used += width;
    }
    return used;
}
size_t FitUnits(const std::wstring& text, size_t room) {
    return text.size() < room ? text.size() : room;
}

// Single values keep one unit for the terminator, lists two. The list "a", "b" is 4 units long and
// needs 5, because its last name brings its own terminator. With a size of 4 it is cut to 2 units
// plus two terminators, and 2 is returned.
template <typename Char>
DWORD CopyOut(const std::basic_string<Char>& text, bool list, Char* out, DWORD size) {
    if (!out || size == 0)
        return 0;
    if (!list) {
        size_t count = FitUnits(text, size - 1);
        std::memcpy(out, text.data(), count * sizeof(Char));
        out[count] = 0;
        return static_cast<DWORD>(count);
    }
    if (size < 2) {
        out[0] = 0;
        return 0;
    }
    if (text.size() + 1 <= size) {
        std::memcpy(out, text.data(), text.size() * sizeof(Char));
        out[text.size()] = 0;
        // An empty list has no name to supply the first terminator, so both are written here; the
        // size is at least 2 by now.
        if (text.empty())
            out[1] = 0;
        return static_cast<DWORD>(text.size());
    }
    size_t count = size - 2;
    std::memcpy(out, text.data(), count * sizeof(Char));
    out[count] = 0;
    out[count + 1] = 0;
    return static_cast<DWORD>(count);
}

// Writes a sibling file and renames it over the target, so a failed write leaves the old contents
// in place. The sibling is in the same folder because rename cannot cross file systems.
bool WriteLines(const std::string& path, const std::vector<std::wstring>& lines) {
    std::string bytes;
    for (const std::wstring& line : lines)
        bytes += ToUtf8(line) + "\n";
    std::string temporary = path + ".tmp" + std::to_string(getpid());
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
        return false;
    }
    struct stat existing {};
    // The temporary file starts as 0600; an existing file's permission bits are carried over, or
    // each write would reset them.
    if (stat(path.c_str(), &existing) == 0)
        fchmod(fd, existing.st_mode & 07777);
    bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    // close comes first in the expression so that the descriptor is released after a short write
    // too, and an error reported only on closing still counts.
    written = close(fd) == 0 && written;
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return true;
}

// A null key deletes the section, a null value the key. Each path ends in WriteLines, even when
// there was nothing to delete.
bool Write(const std::wstring& section, std::optional<std::wstring> key, std::optional<std::wstring> value,
           const std::string& path) {
    std::lock_guard<std::mutex> guard(WriteLock());
    // A refused file must stop the write here: going on with no lines would replace whatever
    // stands at the path.
    auto read = ReadLines(path);
    if (!read) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    std::vector<std::wstring> lines = std::move(*read);
    auto range = FindSection(lines, section);
    if (!key) {
        if (range)
            lines.erase(lines.begin() + range->first, lines.begin() + range->second);
        return WriteLines(path, lines);
    }
    std::wstring line = *key + L"=" + value.value_or(L"");
    if (!range) {
        if (!value)
            return WriteLines(path, lines);
        lines.push_back(L"[" + section + L"]");
        lines.push_back(line);
        return WriteLines(path, lines);
    }
    // Changes only the first match, the same entry that Read returns.
    for (size_t i = range->first + 1; i < range->second; ++i) {
        auto entry = EntryOf(lines[i]);
        if (!entry || !SameName(entry->first, *key))
            continue;
        if (value)
            lines[i] = line;
        else
            lines.erase(lines.begin() + i);
        return WriteLines(path, lines);
    }
    if (value) {
        size_t at = range->second;
        // Steps back over blank lines so that the new entry joins the section's text and the gap
        // before the next header stays. The header is the lower limit: for "[a]", "x=1", "", "[b]"
        // the entry goes in at index 2.
        while (at > range->first + 1 && Trim(lines[at - 1]).empty())
            --at;
        lines.insert(lines.begin() + at, line);
    }
    return WriteLines(path, lines);
}

// Keeps null apart from "": null asks for a list or a deletion, while "" is an ordinary name or
// value.
std::optional<std::wstring> Optional(const wchar_t* text) {
    return text ? std::optional<std::wstring>(text) : std::nullopt;
}

std::optional<std::wstring> OptionalAnsi(const char* text) {
    return text ? std::optional<std::wstring>(FromAnsi(text)) : std::nullopt;
}

std::optional<std::wstring> OneLine(std::optional<std::wstring> text) {
    return text ? std::optional<std::wstring>(CutAtLineBreak(*text)) : std::nullopt;
}

}  // namespace

DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR out, DWORD size,
                               LPCWSTR fileName) {
    Answer answer = Read(Optional(section), Optional(key), Arg(defaultValue), ToUtf8(Arg(fileName)));
    return CopyOut(answer.text, answer.list, out, size);
}

// The text is converted before it is cut, so `size` and the result count bytes of the code page,
// not wide characters.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out, DWORD size,
                               LPCSTR fileName) {
    Answer answer = Read(OptionalAnsi(section), OptionalAnsi(key), FromAnsi(Arg(defaultValue)),
                         ToUtf8(FromAnsi(Arg(fileName))));
    return CopyOut(ToAnsi(answer.text), answer.list, out, size);
}

BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName) {
    // Checked before any conversion, since CutAtLineBreak would build a view from the null
    // pointer. A null key or value is allowed and means deletion.
    if (!section || !fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return Write(CutAtLineBreak(section), OneLine(Optional(key)), OneLine(Optional(value)), ToUtf8(fileName))
               ? TRUE
               : FALSE;
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
    if (!section || !fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return Write(CutAtLineBreak(FromAnsi(section)), OneLine(OptionalAnsi(key)), OneLine(OptionalAnsi(value)),
                 ToUtf8(FromAnsi(fileName)))
               ? TRUE
               : FALSE;
}
