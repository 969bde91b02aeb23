/*
 * Stores each registry root as a text file and turns that text into a tree of keys and values and
 * back. Loading goes line by line into a tree keyed by the case-folded path; saving writes the
 * whole tree to a second file and renames it over the first. Strings are UTF-8 in the file and
 * zero-terminated wchar_t bytes in memory. No function here takes the mutex that RegistryLock
 * returns, so a load, change and save is one step only while the caller holds it throughout.
 */
#include "win32/internal/RegistryStore.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <cwctype>
#include <fstream>
#include <sstream>

#include <spdlog/spdlog.h>

#include "win32/Folders.h"
#include "win32/RegularFile.h"
#include "win32/internal/Encoding.h"

namespace win32::internal {

namespace {

// A registry file holds a few hundred values; anything near this is none.
constexpr size_t kMaxRegistryBytes = 16 << 20;

// `root` must be one of the four predefined roots: the name is appended without a null test, so
// callers ask RegistryRootName first. The folder is created for reads as well.
std::string RegistryFile(HKEY root) {
    const char* name = RegistryRootName(root);
    std::wstring folder = folders::UserData() + L"/win32-registry";
    folders::CreateTree(folder);
    return ToUtf8(folder) + "/" + name + ".reg";
}

// Working on UTF-8 bytes is enough, since the bytes of a multi-byte character are all 0x80 or
// above and never look like a quote or backslash. Line breaks must be escaped because the loader
// splits the file at them.
std::string Escape(std::wstring_view text) {
    std::string out = "\"";
    for (char c : ToUtf8(text)) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += c;
        }
    }
    return out + "\"";
}

// Reads a quoted string at `pos`; false when there is none.
bool ReadQuoted(const std::string& line, size_t& pos, std::wstring& text) {
    if (pos >= line.size() || line[pos] != '"')
        return false;
    std::string bytes;
    for (++pos; pos < line.size(); ++pos) {
        char c = line[pos];
        if (c == '"') {
            // Leaves `pos` just past the closing quote, where the callers expect '=' or ','.
            ++pos;
            text = FromUtf8(bytes);
            return true;
        }
        if (c == '\\' && pos + 1 < line.size()) {
            char next = line[++pos];
            bytes += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next;
        } else {
            bytes += c;
        }
    }
    // No closing quote: `text` is untouched, but `pos` has moved to the end of the line.
    return false;
}

// Bytes that do not fill a whole character are dropped: 10 bytes give 2 characters of 4 bytes.
std::wstring TextOf(const std::vector<BYTE>& data) {
    std::wstring text(data.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), data.data(), text.size() * sizeof(wchar_t));
    return text;
}

// `pos` is the first character after the colon. On false `value` may be partly filled, so the
// caller must discard it.
bool ParseData(const std::string& type, const std::string& line, size_t pos, RegistryValue& value) {
    if (type == "sz" || type == "expand_sz") {
        std::wstring text;
        if (!ReadQuoted(line, pos, text))
            return false;
        value.type = type == "sz" ? REG_SZ : REG_EXPAND_SZ;
        value.data = RegistryStringData(text);
        return true;
    }
    if (type == "multi_sz") {
        std::vector<std::wstring> texts;
        std::wstring text;
        // Stops at the first thing that is not a quoted string, so an empty list is valid and
        // becomes a lone terminator.
        while (ReadQuoted(line, pos, text)) {
            texts.push_back(text);
            if (pos < line.size() && line[pos] == ',')
                ++pos;
        }
        value.type = REG_MULTI_SZ;
        value.data = RegistryMultiStringData(texts);
        return true;
    }
    if (type == "dword") {
        std::string digits = line.substr(pos);
        // Checked before std::stoul, which would throw on no digits and accept a sign, blanks or
        // 0x. Eight hex digits are the most a DWORD holds; "1f" gives 31.
        if (digits.empty() || digits.size() > 8 ||
            digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return false;
        value.type = REG_DWORD;
        value.data = RegistryDwordData(static_cast<DWORD>(std::stoul(digits, nullptr, 16)));
        return true;
    }
    if (type == "hex") {
        value.type = REG_BINARY;
        std::stringstream bytes(line.substr(pos));
        std::string byte;
        // "01,ff" gives the bytes 1 and 255; empty text gives a value without data.
        while (std::getline(bytes, byte, ',')) {
            if (byte.size() != 2 || byte.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                return false;
            value.data.push_back(static_cast<BYTE>(std::stoul(byte, nullptr, 16)));
        }
        return true;
    }
    return false;
}

// The counterpart of ParseData. A type without a tag of its own is written as hex and reads back
// as REG_BINARY.
std::string FormatData(const RegistryValue& value) {
    char hex[16];
    switch (value.type) {
        case REG_SZ:
        case REG_EXPAND_SZ: {
            std::wstring text = TextOf(value.data);
            // RegistryStringData adds a terminator on loading, so one is taken off here; otherwise
            // the value would grow by a character with each save and load.
            if (!text.empty() && text.back() == L'\0')
                text.pop_back();
            return (value.type == REG_SZ ? "sz:" : "expand_sz:") + Escape(text);
        }
        case REG_MULTI_SZ: {
            std::string out = "multi_sz:";
            std::wstring all = TextOf(value.data);
            size_t start = 0;
            bool first = true;
            // An empty string ends the list: a, 0, b, 0, 0 gives "a","b". Data without a final
            // zero stops at its own end.
            while (start < all.size() && all[start] != L'\0') {
                size_t end = all.find(L'\0', start);
                if (end == std::wstring::npos)
                    end = all.size();
                out += (first ? "" : ",") + Escape(std::wstring_view(all).substr(start, end - start));
                first = false;
                start = end + 1;
            }
            return out;
        }
        case REG_DWORD:
            // A REG_DWORD that is not four bytes long falls through to hex, which keeps its bytes.
            if (value.data.size() == sizeof(DWORD)) {
                DWORD number = 0;
                std::memcpy(&number, value.data.data(), sizeof(number));
                std::snprintf(hex, sizeof(hex), "%08x", number);
                return std::string("dword:") + hex;
            }
            [[fallthrough]];
        default: {
            std::string out = "hex:";
            for (size_t i = 0; i < value.data.size(); ++i) {
                std::snprintf(hex, sizeof(hex), "%s%02x", i ? "," : "", value.data[i]);
                out += hex;
            }
            return out;
        }
    }
}

}  // namespace

// Created on first use, so it is ready even during static initialisation. It is not recursive: a
// thread that holds it must not lock it again.
std::mutex& RegistryLock() {
    static std::mutex lock;
    return lock;
}

// Null marks a handle that is no predefined root, and the load, save and stamp functions reject it
// by that. The names are also the file names, so changing one loses sight of the stored file.
const char* RegistryRootName(HKEY root) {
    if (root == HKEY_CLASSES_ROOT)
        return "HKEY_CLASSES_ROOT";
    if (root == HKEY_CURRENT_USER)
        return "HKEY_CURRENT_USER";
    if (root == HKEY_LOCAL_MACHINE)
        return "HKEY_LOCAL_MACHINE";
    if (root == HKEY_USERS)
        return "HKEY_USERS";
    return nullptr;
}

// towlower follows the program's C locale, so what is folded beyond ASCII depends on it.
std::wstring FoldRegistryName(std::wstring_view name) {
    std::wstring folded(name);
    for (wchar_t& c : folded)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return folded;
}

std::wstring NormalizeRegistryPath(std::wstring_view path) {
    size_t start = path.find_first_not_of(L'\\');
    if (start == std::wstring_view::npos)
        return L"";
    size_t end = path.find_last_not_of(L'\\');
    std::wstring out;
    // The character at `start` is no backslash, so `out` is not empty by the time out.back() is
    // read.
    for (size_t i = start; i <= end; ++i)
        if (path[i] != L'\\' || out.back() != L'\\')
            out += path[i];
    return out;
}

// A fingerprint to compare without reading the file. A missing file gives the bare path, so its
// creation changes the stamp too.
std::string RegistryFileStamp(HKEY root) {
    if (!RegistryRootName(root))
        return "";
    std::string path = RegistryFile(root);
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return path;
    return path + ":" + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + ":" +
           std::to_string(info.st_size) + ":" + std::to_string(info.st_mtim.tv_sec) + "." +
           std::to_string(info.st_mtim.tv_nsec);
}

RegistryTree LoadRegistry(HKEY root) {
    RegistryTree tree;
    if (!RegistryRootName(root))
        return tree;
    // The store is read like any input file: a regular file of sane size, without blocking.
    const std::string file = RegistryFile(root);
    win32::files::RegularFileText text = win32::files::ReadRegularFile(file, kMaxRegistryBytes);
    if (!text && text.refusal != win32::files::FileRefusal::Missing)
        spdlog::error("registry: {} {}; read as empty", file,
                      win32::files::DescribeRefusal(text.refusal, kMaxRegistryBytes));
    // A refused read leaves the text empty, so the loop ends at once and the tree stays empty.
    std::istringstream in(text.bytes);
    std::string line;
    RegistryKey* current = nullptr;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            // The last bracket closes the key, so [a]b] names the key a]b.
            size_t close = line.rfind(']');
            // Reset before the check, so that values below a broken header are dropped rather than
            // added to the key before it.
            current = nullptr;
            if (close == std::string::npos)
                continue;
            std::wstring path = NormalizeRegistryPath(FromUtf8(line.substr(1, close - 1)));
            // A repeated header, even in other case, continues the same key and keeps the first
            // spelling.
            RegistryKey& key = tree[FoldRegistryName(path)];
            if (key.path.empty())
                key.path = path;
            current = &key;
            continue;
        }
        if (!current)
            continue;
        RegistryValue value;
        size_t pos = 0;
        // @ stands for the default value, whose name stays empty.
        if (line[0] == '@')
            pos = 1;
        else if (!ReadQuoted(line, pos, value.name))
            continue;
        // Searched from the end of the name, so colons inside it do not count: "a:b"=sz:"c:d" has
        // the type sz.
        size_t colon = line.find(':', pos);
        if (pos >= line.size() || line[pos] != '=' || colon == std::string::npos)
            continue;
        if (ParseData(line.substr(pos + 1, colon - pos - 1), line, colon + 1, value))
            PutRegistryValue(tree, current->path, std::move(value));
    }
    return tree;
}

// The new file lies beside the old one, so the rename replaces it in one step and a reader finds
// either the old or the new content. The temporary name is fixed, so two saves of one root must
// not overlap.
bool SaveRegistry(HKEY root, const RegistryTree& tree) {
    if (!RegistryRootName(root))
        return false;
    std::string path = RegistryFile(root);
    std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << "; " << RegistryRootName(root) << "\n";
        for (const auto& [folded, key] : tree) {
            out << "[" << ToUtf8(key.path) << "]\n";
            for (const RegistryValue& value : key.values)
                out << (value.name.empty() ? std::string("@") : Escape(value.name)) << "="
                    << FormatData(value) << "\n";
        }
        // Errors such as a full disk may show only when the buffer is written out, so flush comes
        // before the test.
        out.flush();
        if (!out)
            return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// The vector starts zeroed and one character longer than the text, which makes the terminator:
// "ab" takes 12 bytes at 4 a character.
std::vector<BYTE> RegistryStringData(std::wstring_view text) {
    std::vector<BYTE> data((text.size() + 1) * sizeof(wchar_t), 0);
    std::memcpy(data.data(), text.data(), text.size() * sizeof(wchar_t));
    return data;
}

// Each text brings its own zero and RegistryStringData adds the closing one: "a" and "b" make 5
// characters.
std::vector<BYTE> RegistryMultiStringData(const std::vector<std::wstring>& texts) {
    std::wstring all;
    for (const std::wstring& text : texts)
        all += text + L'\0';
    return RegistryStringData(all);
}

std::vector<BYTE> RegistryDwordData(DWORD value) {
    std::vector<BYTE> data(sizeof(value));
    std::memcpy(data.data(), &value, sizeof(value));
    return data;
}

// Creates the key when it is absent. A value whose name differs only in case is replaced in place
// and keeps its first spelling, so the last duplicate in a file wins.
void PutRegistryValue(RegistryTree& tree, std::wstring_view keyPath, RegistryValue value) {
    std::wstring path = NormalizeRegistryPath(keyPath);
    RegistryKey& key = tree[FoldRegistryName(path)];
    if (key.path.empty())
        key.path = path;
    std::wstring folded = FoldRegistryName(value.name);
    for (RegistryValue& existing : key.values) {
        if (FoldRegistryName(existing.name) == folded) {
            existing.type = value.type;
            existing.data = std::move(value.data);
            return;
        }
    }
    key.values.push_back(std::move(value));
}

}  // namespace win32::internal
