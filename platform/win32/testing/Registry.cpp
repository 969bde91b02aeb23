/*
 * Writes registry values straight into a root's file for tests. The value seeders encode their
 * data and hand it to Seed, which loads the tree, changes it and saves it under one lock; the bool
 * they return is the save's result.
 */
#include "win32/testing/Registry.h"

#include "win32/internal/RegistryStore.h"

namespace win32::testing {

namespace {

using namespace internal;

// The lock spans load to save, so another holder's change cannot be lost between them. The mutex
// is not recursive: do not call this while holding it.
bool Seed(HKEY root, const std::wstring& key, RegistryValue value) {
    std::lock_guard<std::mutex> guard(RegistryLock());
    RegistryTree tree = LoadRegistry(root);
    PutRegistryValue(tree, key, std::move(value));
    return SaveRegistry(root, tree);
}

}  // namespace

bool SeedRegistryString(HKEY root, const std::wstring& key, const std::wstring& name,
                        const std::wstring& value) {
    return Seed(root, key, RegistryValue{name, REG_SZ, RegistryStringData(value)});
}

bool SeedRegistryMultiString(HKEY root, const std::wstring& key, const std::wstring& name,
                             const std::vector<std::wstring>& values) {
    return Seed(root, key, RegistryValue{name, REG_MULTI_SZ, RegistryMultiStringData(values)});
}

bool SeedRegistryDword(HKEY root, const std::wstring& key, const std::wstring& name, DWORD value) {
    return Seed(root, key, RegistryValue{name, REG_DWORD, RegistryDwordData(value)});
}

bool SeedRegistryKey(HKEY root, const std::wstring& key) {
    std::lock_guard<std::mutex> guard(RegistryLock());
    RegistryTree tree = LoadRegistry(root);
    std::wstring path = NormalizeRegistryPath(key);
    // Indexing adds the key without values when it is new and otherwise keeps its values.
    // "\Software\App\" is found under "software\app".
    RegistryKey& entry = tree[FoldRegistryName(path)];
    // An existing key keeps the spelling it was first written with.
    if (entry.path.empty())
        entry.path = path;
    return SaveRegistry(root, tree);
}

bool ClearRegistry(HKEY root) {
    std::lock_guard<std::mutex> guard(RegistryLock());
    return SaveRegistry(root, RegistryTree());
}

}  // namespace win32::testing
