/*
 * Keeps the process-wide list of window classes and answers questions about it. Registration
 * copies the caller's structure into a shared WindowClass record and appends it to the table's
 * class list. Look-ups by name or atom go through FindClassLocked, which expects the table mutex
 * to be held already. Each window points to its class record, so queries that start from a window
 * find the window first and read the class through it. A class can leave the list only while no
 * window in the table points to its record.
 */
#include "win32/WindowClass.h"

#include <algorithm>
#include <cwctype>
#include <string>

#include "win32/Error.h"
#include "win32/detail/Classes.h"
#include "win32/internal/Encoding.h"
#include "win32/detail/WindowTable.h"

namespace win32::detail {

namespace {

// The terminator of b ends the loop early, so b is not read past its end: "Edit" against "Ed"
// stops at i = 2. The last check rejects a longer b, such as "Edit2" against "Edit".
bool SameName(const std::wstring& a, const wchar_t* b) {
    size_t i = 0;
    for (; i < a.size(); ++i) {
        if (b[i] == 0 || std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    }
    return b[i] == 0;
}

// A value below 0x10000 is a number in pointer form, so this test has to come before the argument
// is read as text. Null passes as an atom too, which is why callers rule it out separately.
bool IsAtom(LPCWSTR nameOrAtom) {
    return reinterpret_cast<uintptr_t>(nameOrAtom) < 0x10000;
}

}  // namespace

// The table mutex must be held by the caller. The returned reference keeps the record usable even
// if the class is taken off the list later.
std::shared_ptr<const WindowClass> FindClassLocked(LPCWSTR nameOrAtom) {
    if (!nameOrAtom)
        return nullptr;
    for (const auto& windowClass : TheTable().classes) {
        if (IsAtom(nameOrAtom) ? windowClass->atom == reinterpret_cast<uintptr_t>(nameOrAtom)
                               : SameName(windowClass->name, nameOrAtom))
            return windowClass;
    }
    return nullptr;
}

}  // namespace win32::detail

using namespace win32::detail;

// The tests run in a fixed order: null pointers first, then atoms, and only then is the first
// character read. Rejecting empty names also lets ClassNameOf use an empty string for "no such
// window".
ATOM RegisterClassExW(const WNDCLASSEXW* windowClass) {
    if (!windowClass || !windowClass->lpszClassName || IsAtom(windowClass->lpszClassName) ||
        !windowClass->lpszClassName[0]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Table& table = TheTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    // The check and the append below share one lock, so two threads registering the same name
    // cannot both succeed.
    if (FindClassLocked(windowClass->lpszClassName)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto entry = std::make_shared<WindowClass>();
    entry->name = windowClass->lpszClassName;
    // Unregistering does not give an atom back; a class registered again under its old name takes
    // the next number.
    entry->atom = table.nextAtom++;
    entry->style = windowClass->style;
    entry->proc = windowClass->lpfnWndProc;
    entry->instance = windowClass->hInstance;
    entry->icon = windowClass->hIcon;
    entry->smallIcon = windowClass->hIconSm;
    entry->cursor = windowClass->hCursor;
    entry->background = windowClass->hbrBackground;
    entry->classExtra = windowClass->cbClsExtra;
    entry->windowExtra = windowClass->cbWndExtra;
    table.classes.push_back(entry);
    return entry->atom;
}

// Only the null pointer needs catching here, because the fields are read before the call.
// RegisterClassExW checks the name and takes the lock.
ATOM RegisterClassW(const WNDCLASSW* windowClass) {
    if (!windowClass) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WNDCLASSEXW extended;
    extended.style = windowClass->style;
    extended.lpfnWndProc = windowClass->lpfnWndProc;
    extended.cbClsExtra = windowClass->cbClsExtra;
    extended.cbWndExtra = windowClass->cbWndExtra;
    extended.hInstance = windowClass->hInstance;
    extended.hIcon = windowClass->hIcon;
    extended.hCursor = windowClass->hCursor;
    extended.hbrBackground = windowClass->hbrBackground;
    extended.lpszMenuName = windowClass->lpszMenuName;
    extended.lpszClassName = windowClass->lpszClassName;
    return RegisterClassExW(&extended);
}

// The instance argument plays no part: the name or atom alone selects the class.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
    Table& table = TheTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto windowClass = FindClassLocked(className);
    if (!windowClass) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // Windows share the class record itself, so comparing pointers is enough to find one that
    // still uses it.
    for (const auto& entry : table.windows) {
        if (entry.second->windowClass == windowClass) {
            SetLastError(1412);  // ERROR_CLASS_HAS_WINDOWS
            return FALSE;
        }
    }
    table.classes.erase(std::remove(table.classes.begin(), table.classes.end(), windowClass),
                        table.classes.end());
    return TRUE;
}

BOOL GetClassInfoExW(HINSTANCE, LPCWSTR className, WNDCLASSEXW* out) {
    Table& table = TheTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto windowClass = FindClassLocked(className);
    if (!windowClass || !out) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    out->style = windowClass->style;
    out->lpfnWndProc = windowClass->proc;
    out->cbClsExtra = windowClass->classExtra;
    out->cbWndExtra = windowClass->windowExtra;
    out->hInstance = windowClass->instance;
    out->hIcon = windowClass->icon;
    out->hCursor = windowClass->cursor;
    out->hbrBackground = windowClass->background;
    out->lpszMenuName = nullptr;
    // This is the caller's own pointer, name or atom, not a copy of the registered name, so it
    // lasts only as long as the caller's argument does.
    out->lpszClassName = className;
    out->hIconSm = windowClass->smallIcon;
    return windowClass->atom;
}

// The answers come from the class record, not the window. A window keeps its current procedure
// separately, so GCLP_WNDPROC gives the one its class was registered with.
ULONG_PTR GetClassLongPtrW(HWND handle, int index) {
    Table& table = TheTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    Window* window = FindLocked(handle);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const WindowClass& windowClass = *window->windowClass;
    switch (index) {
        case GCL_STYLE:
            return windowClass.style;
        case GCLP_WNDPROC:
            return reinterpret_cast<ULONG_PTR>(windowClass.proc);
        case GCLP_HICON:
            return reinterpret_cast<ULONG_PTR>(windowClass.icon);
        case GCLP_HICONSM:
            return reinterpret_cast<ULONG_PTR>(windowClass.smallIcon);
        // A stored value can be 0 as well, for example a class without an icon, so the error code
        // is what marks an unknown index.
        default:
            SetLastError(1413);  // ERROR_INVALID_INDEX
            return 0;
    }
}

// Keeps the low 32 bits only, which is enough for GCL_STYLE; on a 64-bit build, pointers and
// handles need GetClassLongPtrW.
DWORD GetClassLongW(HWND window, int index) {
    return static_cast<DWORD>(GetClassLongPtrW(window, index));
}

namespace {

// Returns a copy made under the lock, so callers can convert and truncate it after the mutex is
// released.
std::wstring ClassNameOf(HWND handle) {
    Table& table = TheTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    Window* window = FindLocked(handle);
    return window ? window->windowClass->name : std::wstring();
}

}  // namespace

int GetClassNameW(HWND window, LPWSTR buffer, int count) {
    std::wstring name = ClassNameOf(window);
    if (name.empty()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return win32::internal::CopyTruncated(name, buffer, count);
}

// Converts before truncating, so count limits the ANSI characters rather than the wide ones.
int GetClassNameA(HWND window, LPSTR buffer, int count) {
    std::wstring name = ClassNameOf(window);
    if (name.empty()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return win32::internal::CopyTruncated(win32::internal::ToAnsi(name), buffer, count);
}
