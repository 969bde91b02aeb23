/*
 * Turns an outside name into a local path in two steps. SafeLeafName reduces the text to a single
 * path component, and UniqueLocalPath joins that to the folder and tries numbered variants until
 * one is free on disk and unclaimed by the caller. The result is only a choice of name: no file is
 * created, so the caller must record the path as its own before asking for another.
 */
#include "browser/DownloadFileNames.h"

#include <sys/stat.h>

#include "core/Paths.h"

namespace {

// Leaves room for what is added later: 240 bytes plus " (999)" and ".download" is 240 + 6 + 9 =
// 255, the usual limit for one file name.
constexpr size_t kMaxLeafBytes = 240;
constexpr int kMaxTries = 1000;
constexpr char kPartialSuffix[] = ".download";

bool IsControl(wchar_t ch) {
    return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F) || ch == 0x2028 || ch == 0x2029;
}

bool IsSpace(wchar_t ch) {
    return ch == L' ' || ch == 0x3000;
}

size_t Utf8Bytes(const std::wstring& text) {
    return Utf8Path(text).size();
}

// Something of that name is there (a dangling link counts).
bool Taken(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

}  // namespace

std::wstring SafeLeafName(const std::wstring& name) {
    const size_t separator = name.find_last_of(L"/\\");
    std::wstring leaf;
    for (wchar_t ch : separator == std::wstring::npos ? name : name.substr(separator + 1))
        if (!IsControl(ch))
            leaf += ch;
    while (!leaf.empty() && IsSpace(leaf.front()))
        leaf.erase(0, 1);
    while (!leaf.empty() && IsSpace(leaf.back()))
        leaf.pop_back();
    if (Utf8Bytes(leaf) > kMaxLeafBytes) {
        const size_t dot = leaf.rfind(L'.');
        // A tail of more than 16 characters, or a dot in first place, is not treated as an
        // extension. For 300 letters "a" plus ".mp4", the stem is cut to 236 and the name ends at
        // 240 bytes with its type intact.
        const std::wstring extension = dot != std::wstring::npos && dot > 0 && leaf.size() - dot <= 16
                                           ? leaf.substr(dot)
                                           : std::wstring();
        std::wstring stem = leaf.substr(0, leaf.size() - extension.size());
        while (!stem.empty() && Utf8Bytes(stem + extension) > kMaxLeafBytes)
            stem.pop_back();
        leaf = stem + extension;
    }
    if (leaf == L"." || leaf == L"..")
        return std::wstring();
    return leaf;
}

std::string UniqueLocalPath(const std::string& folder, const std::wstring& leaf,
                            const std::function<bool(const std::string& path)>& reserved) {
    if (folder.empty() || leaf.empty())
        return std::string();
    std::string base = folder;
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    const size_t dot = leaf.rfind(L'.');
    const bool hasExtension = dot != std::wstring::npos && dot > 0;
    const std::wstring stem = hasExtension ? leaf.substr(0, dot) : leaf;
    const std::wstring extension = hasExtension ? leaf.substr(dot) : std::wstring();
    for (int n = 0; n < kMaxTries; ++n) {
        const std::wstring name = n == 0 ? leaf : stem + L" (" + std::to_wstring(n) + L")" + extension;
        const std::string path = (base == "/" ? base : base + "/") + Utf8Path(name);
        if (!Taken(path) && !Taken(path + kPartialSuffix) && !(reserved && reserved(path)))
            return path;
    }
    return std::string();
}
