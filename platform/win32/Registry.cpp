/*
 * Answers registry reads from one stored tree per root, supplemented with facts about the machine.
 * RegOpenKeyExW turns a root or open handle plus a sub-path into a new OpenKey, whose address is
 * the handle; the query and enumeration calls resolve that handle and search the tree Snapshot
 * returns. An open key stores a path, not a place in a tree, so each call sees current content and
 * a key may vanish between calls. The exported functions take RegistryLock before they touch the
 * set of open keys.
 */
#include "win32/Registry.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "win32/internal/Encoding.h"
#include "win32/internal/Facts.h"
#include "win32/internal/RegistryStore.h"

namespace {

using namespace win32::internal;

struct OpenKey {
    HKEY root;
    std::wstring path;
    REGSAM access;
};

// The live handles other than roots; being in this set is what makes a handle valid. Hold
// RegistryLock while using it.
std::set<const OpenKey*>& OpenKeys() {
    static std::set<const OpenKey*> keys;
    return keys;
}

bool IsRoot(HKEY key) {
    return RegistryRootName(key) != nullptr;
}

// The key a handle stands for; false for a handle that is neither a root nor open.
bool Resolve(HKEY handle, OpenKey& key) {
    if (IsRoot(handle)) {
        // A root has an empty path and all access bits set, so the later access checks pass.
        key = OpenKey{handle, L"", ~REGSAM(0)};
        return true;
    }
    auto* open = reinterpret_cast<const OpenKey*>(handle);
    // The pointer is only compared until the set confirms it, so a closed or invented handle is
    // refused without being dereferenced.
    if (!OpenKeys().count(open))
        return false;
    key = *open;
    return true;
}

// A stored value wins over the machine's fact, with key and value names compared in folded form.
// Empty text means the fact is unknown, and nothing is added.
void AddFact(RegistryTree& tree, const std::wstring& path, const std::wstring& name,
             const std::string& text) {
    if (text.empty())
        return;
    auto key = tree.find(FoldRegistryName(path));
    if (key != tree.end())
        for (const RegistryValue& value : key->second.values)
            if (FoldRegistryName(value.name) == FoldRegistryName(name))
                return;
    PutRegistryValue(tree, path, RegistryValue{name, REG_SZ, RegistryStringData(FromUtf8(text))});
}

// The root's stored keys, with the values the machine gives where the file has none. The
// client reads the machine's GUID for every request, so the last snapshot of each root is
// kept for as long as its file and the machine's facts stay what they were.
std::shared_ptr<const RegistryTree> Snapshot(HKEY root) {
    std::string product;
    std::string release;
    std::string guid;
    if (root == HKEY_LOCAL_MACHINE) {
        product = OsReleaseValue("PRETTY_NAME");
        if (product.empty() && !OsReleaseValue("NAME").empty())
            product = OsReleaseValue("NAME") + " " + OsReleaseValue("VERSION");
        release = KernelRelease();
        guid = MachineIdGuid();
    }
    // Any change in the file's stamp or in a fact makes the cached tree miss. The stamp is taken
    // before the load: if the file changes in between, the next call computes a different stamp
    // and loads again.
    std::string stamp = RegistryFileStamp(root) + "|" + product + "|" + release + "|" + guid;

    struct Cached {
        std::string stamp;
        std::shared_ptr<const RegistryTree> tree;
    };
    static std::mutex lock;
    static std::map<HKEY, Cached> cache;
    {
        std::lock_guard<std::mutex> guard(lock);
        auto found = cache.find(root);
        if (found != cache.end() && found->second.stamp == stamp)
            return found->second.tree;
    }
    auto tree = std::make_shared<RegistryTree>(LoadRegistry(root));
    if (root == HKEY_LOCAL_MACHINE) {
        const std::wstring currentVersion = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
        AddFact(*tree, currentVersion, L"ProductName", product);
        AddFact(*tree, currentVersion, L"BuildLabEx", release);
        AddFact(*tree, L"SOFTWARE\\Microsoft\\Cryptography", L"MachineGuid", guid);
    }
    std::lock_guard<std::mutex> guard(lock);
    // The tree is complete by now and is const for its readers. One who still holds the replaced
    // tree keeps it alive through the shared pointer.
    cache[root] = Cached{stamp, tree};
    return tree;
}

std::wstring Join(const std::wstring& base, const std::wstring& sub) {
    if (base.empty())
        return sub;
    return sub.empty() ? base : base + L"\\" + sub;
}

bool KeyExists(const RegistryTree& tree, const std::wstring& path) {
    // The empty path is the root itself, which exists even when nothing is stored.
    if (path.empty())
        return true;
    std::wstring folded = FoldRegistryName(path);
    if (tree.count(folded))
        return true;
    // A key that holds only sub-keys has no line of its own.
    std::wstring prefix = folded + L"\\";
    // The first key not below the prefix decides: if it does not start with the prefix, no key
    // does. The backslash at the end keeps "A\BC" from passing for a sub-key of "A\B".
    auto it = tree.lower_bound(prefix);
    return it != tree.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

// Names of the key's direct sub-keys, by folded name (alphabetical order).
std::map<std::wstring, std::wstring> SubKeys(const RegistryTree& tree, const std::wstring& path) {
    // Searches by folded names but cuts the result from the stored spelling, which relies on
    // folding keeping a name's length. For path "A", skip is 2, so "A\B\C" becomes "B\C" and then
    // "B". "A\B\D" gives "B" again, and emplace keeps the first spelling.
    std::wstring prefix = path.empty() ? L"" : FoldRegistryName(path) + L"\\";
    size_t skip = path.empty() ? 0 : path.size() + 1;
    std::map<std::wstring, std::wstring> names;
    for (auto it = tree.lower_bound(prefix);
         it != tree.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
        if (it->first.size() <= prefix.size())
            continue;
        std::wstring name = it->second.path.substr(skip);
        name = name.substr(0, name.find(L'\\'));
        names.emplace(FoldRegistryName(name), name);
    }
    return names;
}

}  // namespace

LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM desired, PHKEY result) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::lock_guard<std::mutex> guard(RegistryLock());
    OpenKey base{};
    if (!Resolve(key, base))
        return ERROR_INVALID_HANDLE;
    std::wstring path = Join(base.path, NormalizeRegistryPath(Arg(subKey)));
    if (!KeyExists(*Snapshot(base.root), path))
        return ERROR_FILE_NOT_FOUND;
    // The handle owns this object until RegCloseKey. The desired access is just stored here; the
    // query and enumeration calls check it.
    auto* open = new OpenKey{base.root, path, desired};
    OpenKeys().insert(open);
    *result = reinterpret_cast<HKEY>(open);
    return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY key) {
    if (IsRoot(key))
        return ERROR_SUCCESS;
    std::lock_guard<std::mutex> guard(RegistryLock());
    auto* open = reinterpret_cast<const OpenKey*>(key);
    // Erasing first tells whether the handle was open, so closing it twice gives
    // ERROR_INVALID_HANDLE rather than a second delete.
    if (!OpenKeys().erase(open))
        return ERROR_INVALID_HANDLE;
    delete open;
    return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, DWORD*, DWORD* type, BYTE* data, DWORD* dataSize) {
    if (data && !dataSize)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> guard(RegistryLock());
    OpenKey open{};
    if (!Resolve(key, open))
        return ERROR_INVALID_HANDLE;
    if (!(open.access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    std::shared_ptr<const RegistryTree> snapshot = Snapshot(open.root);
    const RegistryTree& tree = *snapshot;
    auto found = tree.find(FoldRegistryName(open.path));
    // A key that exists only through its sub-keys has no entry and so no values; the answer is the
    // same as for a missing value.
    if (found == tree.end())
        return ERROR_FILE_NOT_FOUND;
    std::wstring wanted = FoldRegistryName(Arg(valueName));
    for (const RegistryValue& value : found->second.values) {
        if (FoldRegistryName(value.name) != wanted)
            continue;
        if (type)
            *type = value.type;
        // Sizes are in bytes. For a 20-byte value, null data reports 20 with success; a 10-byte
        // buffer also reports 20, but with ERROR_MORE_DATA and nothing copied; a 32-byte buffer
        // receives the bytes and 20.
        auto size = static_cast<DWORD>(value.data.size());
        if (!data) {
            if (dataSize)
                *dataSize = size;
            return ERROR_SUCCESS;
        }
        bool fits = *dataSize >= size;
        *dataSize = size;
        if (!fits)
            return ERROR_MORE_DATA;
        std::memcpy(data, value.data.data(), size);
        return ERROR_SUCCESS;
    }
    return ERROR_FILE_NOT_FOUND;
}

LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, DWORD* nameLength, DWORD*, LPWSTR className,
                      DWORD* classLength, FILETIME* lastWriteTime) {
    if (!name || !nameLength)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> guard(RegistryLock());
    OpenKey open{};
    if (!Resolve(key, open))
        return ERROR_INVALID_HANDLE;
    if (!(open.access & KEY_ENUMERATE_SUB_KEYS))
        return ERROR_ACCESS_DENIED;
    // The names are collected anew on each call, so a change to the stored keys during an
    // enumeration can shift the indices.
    std::map<std::wstring, std::wstring> names = SubKeys(*Snapshot(open.root), open.path);
    if (index >= names.size())
        return ERROR_NO_MORE_ITEMS;
    auto it = names.begin();
    std::advance(it, index);
    const std::wstring& found = it->second;
    // The length counts characters and must leave room for the terminator: a name of 5 needs at
    // least 6 and reports 5. If it is too short, the length stays as it was.
    if (*nameLength <= found.size())
        return ERROR_MORE_DATA;
    std::memcpy(name, found.c_str(), (found.size() + 1) * sizeof(wchar_t));
    *nameLength = static_cast<DWORD>(found.size());
    // The class is reported as empty and the write time as a default FILETIME.
    if (className && classLength && *classLength > 0) {
        className[0] = L'\0';
        *classLength = 0;
    }
    if (lastWriteTime)
        *lastWriteTime = FILETIME();
    return ERROR_SUCCESS;
}
