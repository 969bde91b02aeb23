// The process-wide half of CPaintManagerUI: instance, paths, the skin archive, resource
// reading, the records handed to windows and the list of live paint managers.

#include <spdlog/spdlog.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <mutex>

#include "duilib/PaintManager.h"
#include "duilib/SkinArchive.h"
#include "duilib/detail/Records.h"
#include "duilib/detail/Utf8.h"
#include "win32/Module.h"
#include "win32/RegularFile.h"

namespace DuiLib {

namespace {

// One instance, reached through State(), holds these settings for the whole process, and `lock`
// guards every field. The mutex is not recursive, so code that holds it must not call the public
// getters; that is why OpenArchive and LoadResource work out the resource folder themselves
// instead of calling GetResourcePath.
struct Resources {
    std::mutex lock;
    HINSTANCE instance = nullptr;
    std::wstring currentPath;
    std::wstring resourcePath;
    int resourceType = UILIB_FILE;
    std::wstring zipName;
    bool zipCached = false;
    std::string zipPassword;
    std::unique_ptr<CSkinArchive> cachedArchive;
    std::map<void*, void (*)(void*)> records;
    std::vector<CPaintManagerUI*> managers;
};

Resources& State() {
    // Never destroyed: windows of static lifetime may still ask at exit.
    static Resources* state = new Resources();
    return *state;
}

// Turns L"skin\\main" into L"skin/main/". An empty path stays empty instead of becoming "/",
// because an empty resource path is what makes readers fall back to the current path.
std::wstring WithSlash(std::wstring path) {
    std::replace(path.begin(), path.end(), L'\\', L'/');
    if (!path.empty() && path.back() != L'/') {
        path += L'/';
    }
    return path;
}

bool IsAbsolute(const std::wstring& path) {
    return !path.empty() && (path[0] == L'/' || path[0] == L'\\');
}

// With the folder L"skin/", the name L"image\\a.png" gives L"skin/image/a.png"; a name that starts
// with a slash ignores the folder. The folder is joined as it is, so it must already end with a
// slash, which WithSlash sees to.
std::wstring ResolvedPath(const std::wstring& name, const std::wstring& folder) {
    std::wstring path = name;
    std::replace(path.begin(), path.end(), L'\\', L'/');
    return IsAbsolute(path) ? path : folder + path;
}

// The archive to read from: the cached one, or a fresh open. Caller holds the lock.
bool OpenArchive(Resources& state, std::unique_ptr<CSkinArchive>& fresh, const CSkinArchive*& archive,
                 std::string* error) {
    // Both conditions count: caching may be asked for while no archive is held, because the open
    // in SetResourceZip failed. Reads then open the file anew each time.
    if (state.zipCached && state.cachedArchive) {
        archive = state.cachedArchive.get();
        return true;
    }
    std::wstring folder = state.resourcePath.empty() ? state.currentPath : state.resourcePath;
    std::string path = detail::ToUtf8(ResolvedPath(state.zipName, folder));
    fresh = std::make_unique<CSkinArchive>();
    if (!fresh->Open(path, state.zipPassword, error)) {
        return false;
    }
    // `archive` only borrows: it points into `fresh` or into the cached archive, so it is valid
    // while the caller keeps `fresh` alive and holds the lock.
    archive = fresh.get();
    return true;
}

}  // namespace

namespace detail {

// Remembers how to free a record by its address, since a void pointer carries no type. Registering
// the same address again replaces its deleter.
void RegisterRecord(void* record, void (*deleter)(void*)) {
    Resources& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.records[record] = deleter;
}

bool DeleteRecord(void* record) {
    void (*deleter)(void*) = nullptr;
    {
        Resources& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        auto it = state.records.find(record);
        if (it == state.records.end()) {
            return false;
        }
        deleter = it->second;
        // The entry goes before the record is freed, so a second call with the same pointer finds
        // nothing and returns false instead of freeing twice.
        state.records.erase(it);
    }
    // Runs outside the lock, so a deleter may itself call functions that take the lock without a
    // deadlock.
    deleter(record);
    return true;
}

}  // namespace detail

void CPaintManagerUI::SetInstance(HINSTANCE instance) {
    Resources& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.instance = instance;
}

HINSTANCE CPaintManagerUI::GetInstance() {
    Resources& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.instance;
}

std::wstring CPaintManagerUI::GetInstancePath() {
    std::vector<wchar_t> buffer(4096);
    DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    // A length that fills the buffer means the path was cut off, so it is treated like a failure
    // and the working directory stands in.
    if (length == 0 || length >= buffer.size()) {
        return L"./";
    }
    std::wstring path(buffer.data(), length);
    size_t slash = path.find_last_of(L"/\\");
    // Keeps the slash: L"/opt/app/bin/tool" gives L"/opt/app/bin/".
    return slash == std::wstring::npos ? L"./" : path.substr(0, slash + 1);
}

void CPaintManagerUI::SetCurrentPath(LPCTSTR path) {
    Resources& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.currentPath = WithSlash(path != nullptr ? path : L"");
}

std::wstring CPaintManagerUI::GetCurrentPath() {
    Resources& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.currentPath;
}

void CPaintManagerUI::SetResourcePath(LPCTSTR path) {
    Resources& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.resourcePath = WithSlash(path != nullptr ? path : L"");
}

std::wstring CPaintManagerUI::GetResourcePath() {
    Resources& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.resourcePath.empty() ? state.currentPath : state.resourcePath;
}

void CPaintManagerUI::SetResourceType(int type) {
    Resources& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.resourceType = type;
}

int CPaintManagerUI::GetResourceType() {
    Resources& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.resourceType;
}

bool CPaintManagerUI::SetResourceZip(LPCTSTR zipName, bool cached, LPCTSTR password) {
    Resources& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.zipName = zipName != nullptr ? zipName : L"";
    state.zipCached = cached;
    state.zipPassword = detail::ToUtf8(password != nullptr ? password : L"");
    // The archive held so far belongs to the previous name and password. It must go before
    // OpenArchive runs, which would otherwise return it when caching is on and never try the new
    // file.
    state.cachedArchive.reset();
    // Opened once now, so that a missing archive or a wrong password shows at start-up.
    std::unique_ptr<CSkinArchive> fresh;
    const CSkinArchive* archive = nullptr;
    std::string error;
    // On failure the new name, password and caching flag stay set, so later reads try this archive
    // again and not the one before.
    if (!OpenArchive(state, fresh, archive, &error)) {
        spdlog::error("duilib: {}", error);
        return false;
    }
    if (cached) {
        state.cachedArchive = std::move(fresh);
    }
    return true;
}

std::wstring CPaintManagerUI::GetResourceZip() {
    Resources& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.zipName;
}

bool CPaintManagerUI::IsCachedResourceZip() {
    Resources& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.zipCached;
}

// Holds the lock for the whole read, so the settings and the cached archive cannot change under
// it; callers must not hold the lock already. `error` may be null when only the outcome matters,
// as in GetImagePath.
bool CPaintManagerUI::LoadResource(const std::wstring& name, std::string& content, std::string* error) {
    Resources& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.resourceType == UILIB_ZIP || state.resourceType == UILIB_ZIPRESOURCE) {
        if (state.zipName.empty()) {
            if (error != nullptr) {
                *error = "no skin archive set for " + detail::ToUtf8(name);
            }
            return false;
        }
        std::unique_ptr<CSkinArchive> fresh;
        const CSkinArchive* archive = nullptr;
        if (!OpenArchive(state, fresh, archive, error)) {
            return false;
        }
        return archive->Read(detail::ToUtf8(name), content, error);
    }
    std::wstring folder = state.resourcePath.empty() ? state.currentPath : state.resourcePath;
    // A layout from a folder is held to the same bounds as an archive's entry.
    std::string path = detail::ToUtf8(ResolvedPath(name, folder));
    // The size bound and the regular-file check come back as a refusal, which becomes the error
    // text; `content` is left untouched in that case.
    win32::files::RegularFileText file = win32::files::ReadRegularFile(path, CSkinArchive::kMaxEntryBytes);
    if (!file) {
        if (error != nullptr) {
            *error = "layout " + path + ": " +
                     (file.refusal == win32::files::FileRefusal::Missing
                          ? std::string("cannot open the file")
                          : "the file " +
                                win32::files::DescribeRefusal(file.refusal, CSkinArchive::kMaxEntryBytes));
        }
        return false;
    }
    content = std::move(file.bytes);
    return true;
}

void CPaintManagerUI::DeletePtr(void* ptr) {
    if (ptr == nullptr) {
        return;
    }
    // Looking the address up first means an unknown pointer is only compared, never dereferenced
    // or freed.
    if (!detail::DeleteRecord(ptr)) {
        spdlog::error("duilib: DeletePtr of a pointer the library did not hand out; not freed");
    }
}

std::wstring CPaintManagerUI::GetImagePath(LPCTSTR image) const {
    std::wstring text = image != nullptr ? image : L"";
    std::wstring file = text;
    size_t start = text.find(L"file='");
    if (start != std::wstring::npos) {
        // Skips the six characters of L"file='" to reach the path. Without a closing quote the
        // rest of the text is taken as the path.
        start += 6;
        size_t end = text.find(L'\'', start);
        file = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    }
    int scale = dpi_.GetScale();
    size_t dot = file.rfind(L'.');
    // At 100 percent the plain file is the right one, and without a dot there is no place to
    // insert the scale, so neither case probes for a variant.
    if (scale == 100 || file.empty() || dot == std::wstring::npos) {
        return file;
    }
    std::wstring scaled = file.substr(0, dot) + L"@" + std::to_wstring(scale) + file.substr(dot);
    std::string content;
    std::wstring probe = scaled;
    std::replace(probe.begin(), probe.end(), L'\\', L'/');
    // Asked by its status, not by opening it: opening a FIFO would wait for a writer.
    struct stat info {};
    // A relative name goes through LoadResource, so the variant is looked for in the archive or
    // folder in use. That reads the whole file just to learn that it exists, and takes the lock,
    // which must be free here.
    bool exists = IsAbsolute(probe) ? stat(detail::ToUtf8(probe).c_str(), &info) == 0 && S_ISREG(info.st_mode)
                                    : LoadResource(probe, content);
    return exists ? scaled : file;
}

std::vector<CPaintManagerUI*> CPaintManagerUI::GetPaintManagers() {
    Resources& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    // Returns a copy, so callers can walk it without the lock while managers come and go. The
    // pointers in it do not keep the managers alive.
    return state.managers;
}

CPaintManagerUI* CPaintManagerUI::FromWindow(HWND hwnd) {
    // A manager without a window holds a null handle, so a null argument would match it if it were
    // not refused here.
    if (hwnd == nullptr) {
        return nullptr;
    }
    Resources& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    for (CPaintManagerUI* manager : state.managers) {
        if (manager->GetPaintWindow() == hwnd) {
            return manager;
        }
    }
    return nullptr;
}

void CPaintManagerUI::RegisterManager(CPaintManagerUI* manager, bool add) {
    Resources& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    // Adding twice or removing an absent manager changes nothing. New managers go to the end,
    // which keeps the list in creation order.
    auto it = std::find(state.managers.begin(), state.managers.end(), manager);
    if (add && it == state.managers.end()) {
        state.managers.push_back(manager);
    } else if (!add && it != state.managers.end()) {
        state.managers.erase(it);
    }
}

}  // namespace DuiLib
