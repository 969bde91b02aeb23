/*
 * Keeps registry values of HKEY_CURRENT_USER in a text file under the user data folder, so they
 * persist between runs and are shared between processes. The three exported functions check their
 * arguments, copy key and name, and pass a lambda to RootFile::WithValues, which locks, parses the
 * whole file, runs the lambda on the list and writes the list back if the lambda reports a change.
 * Nothing is cached between calls, so each call sees what other processes last wrote. Other roots
 * are refused with ERROR_INVALID_PARAMETER.
 */
#include "shlwapi/ShellRegistry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "winbase/SystemFiles.h"

namespace {

// One line per value: key, name, type and data, tab-separated; key and name percent-escape
// '%', tab, CR and LF; data is hexadecimal.
struct StoredValue {
    std::string key;
    std::string name;
    DWORD type = REG_NONE;
    // Raw bytes in memory; the hexadecimal form exists only in the file.
    std::string data;
};

// Used for comparison only, so the stored spelling of keys and names stays as first written.
std::string Folded(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Keeps the separators out of the fields: a tab becomes "%09". '%' itself becomes "%25", so that
// Unescape can tell an escape from literal text. The loop variable is unsigned because a negative
// char would index outside kHex.
std::string Escape(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c == '%' || c == '\t' || c == '\r' || c == '\n') {
            static const char kHex[] = "0123456789ABCDEF";
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Takes either case and gives -1 for anything that is no hex digit: 'b' and 'B' both give 11.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A '%' without two hex digits after it is kept as plain text. The range check comes
        // first, so "%4" at the end of the text is never read past.
        if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
            HexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string ToHex(const std::string& bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

// On false, `bytes` may hold a partly decoded value, so the caller must discard it. Empty text is
// valid and gives empty data.
bool FromHex(const std::string& text, std::string& bytes) {
    if (text.size() % 2 != 0)
        return false;
    bytes.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        int high = HexDigit(text[i]);
        int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes += static_cast<char>(high * 16 + low);
    }
    return true;
}

// Lines that do not parse are skipped: a damaged line loses only itself.
std::vector<StoredValue> Parse(const std::string& content) {
    std::vector<StoredValue> values;
    std::istringstream lines(content);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        size_t start = 0;
        for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            fields.push_back(line.substr(start, tab - start));
        // The rest after the last tab is a field too, even when empty: a value without data still
        // yields four fields.
        fields.push_back(line.substr(start));
        StoredValue value;
        // The limit of nine digits keeps std::stoul from throwing and the type within a DWORD: the
        // largest accepted is 999999999.
        if (fields.size() != 4 || !FromHex(fields[3], value.data) || fields[2].empty() ||
            fields[2].size() > 9 || fields[2].find_first_not_of("0123456789") != std::string::npos)
            continue;
        value.key = Unescape(fields[0]);
        value.name = Unescape(fields[1]);
        value.type = static_cast<DWORD>(std::stoul(fields[2]));
        values.push_back(std::move(value));
    }
    return values;
}

std::string Serialize(const std::vector<StoredValue>& values) {
    std::string out;
    for (const StoredValue& value : values)
        out += Escape(value.key) + '\t' + Escape(value.name) + '\t' + std::to_string(value.type) + '\t' +
               ToHex(value.data) + '\n';
    return out;
}

// The store of one root: a file, locked with flock against other processes and with a
// mutex against this one's threads.
class RootFile {
public:
    // Keeps the pointer, not a copy, so the name must outlive this object; a string literal does.
    explicit RootFile(const char* rootName) : rootName_(rootName) {}

    // Runs `action` on the parsed values under both locks and returns its status. The action sets
    // `changed` to have the list saved; with `write` false that is ignored, since a shared lock
    // doesn't entitle it to replace the file. If saving fails, ERROR_ACCESS_DENIED replaces the
    // action's status.
    template <typename Action>
    LSTATUS WithValues(bool write, Action action) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::string folder = winbase::UserDataFolder() + "/quelt-registry";
        ::mkdir(folder.c_str(), 0700);
        std::string path = folder + "/" + rootName_ + ".values";
        // The lock sits on a separate file because Replace renames a new file over the values
        // file. A lock on the values file itself would stay with the replaced one, and another
        // process could lock the new one at the same time.
        int fd = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return ERROR_ACCESS_DENIED;
        ::flock(fd, write ? LOCK_EX : LOCK_SH);
        // A values file that can't be read counts as an empty list, which is how the first write
        // starts.
        std::vector<StoredValue> values = Parse(winbase::ReadFile(path).value_or(std::string()));
        bool changed = false;
        LSTATUS status = action(values, changed);
        if (write && changed && !Replace(path, Serialize(values)))
            status = ERROR_ACCESS_DENIED;
        ::flock(fd, LOCK_UN);
        ::close(fd);
        return status;
    }

private:
    // Writes the full content beside the old file and renames it into place, so a reader finds
    // either the old list or the new one. On failure the old file stays. The fixed ".new" name
    // relies on the caller holding the exclusive lock.
    static bool Replace(const std::string& path, const std::string& content) {
        std::string temporary = path + ".new";
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        bool ok = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
        // Flushed before the rename, so that the new name doesn't point to data not yet on disk
        // after a crash.
        ok = ::fsync(fd) == 0 && ok;
        ::close(fd);
        return ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    }

    const char* rootName_;
    std::mutex mutex_;
};

// Built when the library loads, so it outlives every function-local static that uses it.
RootFile g_currentUser("HKEY_CURRENT_USER");

// Null for any root without a store; the callers turn that into ERROR_INVALID_PARAMETER.
RootFile* FileOf(HKEY root) {
    return root == HKEY_CURRENT_USER ? &g_currentUser : nullptr;
}

// Key and name match regardless of case; gives values.end() when there is no match.
std::vector<StoredValue>::iterator Find(std::vector<StoredValue>& values, const std::string& key,
                                        const std::string& name) {
    std::string foldedKey = Folded(key);
    std::string foldedName = Folded(name);
    return std::find_if(values.begin(), values.end(), [&](const StoredValue& value) {
        return Folded(value.key) == foldedKey && Folded(value.name) == foldedName;
    });
}

}  // namespace

LSTATUS SHGetValueA(HKEY root, LPCSTR subKey, LPCSTR valueName, DWORD* type, void* data, DWORD* dataSize) {
    RootFile* file = FileOf(root);
    if (!file || (data && !dataSize))
        return ERROR_INVALID_PARAMETER;
    std::string key = subKey ? subKey : "";
    std::string name = valueName ? valueName : "";
    return file->WithValues(false, [&](std::vector<StoredValue>& values, bool&) -> LSTATUS {
        auto found = Find(values, key, name);
        if (found == values.end())
            return ERROR_FILE_NOT_FOUND;
        std::string bytes = found->data;
        // Strings stored without a terminator get one if the buffer has room: "abc" stored as 3
        // bytes and read into 4 comes back as 4 bytes. The stored value is not changed, as `bytes`
        // is a copy.
        if (found->type == REG_SZ && (bytes.empty() || bytes.back() != '\0') && data &&
            bytes.size() < *dataSize)
            bytes += '\0';
        if (type)
            *type = found->type;
        if (!dataSize)
            return ERROR_SUCCESS;
        // A null `data` asks only for the size and succeeds. With a buffer that is too small
        // nothing is copied, but `dataSize` still receives the size needed, so the caller can
        // retry: 10 bytes into a buffer of 4 gives ERROR_MORE_DATA and 10.
        bool fits = !data || bytes.size() <= *dataSize;
        if (data && fits)
            std::memcpy(data, bytes.data(), bytes.size());
        *dataSize = static_cast<DWORD>(bytes.size());
        return fits || !data ? ERROR_SUCCESS : ERROR_MORE_DATA;
    });
}

LSTATUS SHSetValueA(HKEY root, LPCSTR subKey, LPCSTR valueName, DWORD type, LPCVOID data, DWORD dataSize) {
    RootFile* file = FileOf(root);
    if (!file || (!data && dataSize != 0))
        return ERROR_INVALID_PARAMETER;
    std::string key = subKey ? subKey : "";
    std::string name = valueName ? valueName : "";
    std::string bytes(static_cast<const char*>(data), dataSize);
    return file->WithValues(true, [&](std::vector<StoredValue>& values, bool& changed) -> LSTATUS {
        auto found = Find(values, key, name);
        // insert may move the list's storage, so `found` is taken from its result. An existing
        // value keeps the spelling of its key and name and gets only a new type and new data.
        if (found == values.end())
            found = values.insert(values.end(), StoredValue{key, name, type, {}});
        found->type = type;
        found->data = bytes;
        changed = true;
        return ERROR_SUCCESS;
    });
}

LSTATUS SHDeleteValueA(HKEY root, LPCSTR subKey, LPCSTR valueName) {
    RootFile* file = FileOf(root);
    if (!file)
        return ERROR_INVALID_PARAMETER;
    std::string key = subKey ? subKey : "";
    std::string name = valueName ? valueName : "";
    return file->WithValues(true, [&](std::vector<StoredValue>& values, bool& changed) -> LSTATUS {
        auto found = Find(values, key, name);
        // Returns with `changed` still false, so deleting a value that doesn't exist leaves the
        // file untouched.
        if (found == values.end())
            return ERROR_FILE_NOT_FOUND;
        values.erase(found);
        changed = true;
        return ERROR_SUCCESS;
    });
}
